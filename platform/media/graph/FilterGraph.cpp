/*
 * Keeps the member filters, starts filters with input pins before sources, and stops them in
 * reverse order. Filter notifications become completion and abort flags under the event mutex,
 * cleared by each stop. Other events queue in arrival order until GetEvent takes them. Membership
 * changes are refused while running and mark the start order for recomputing.
 */
#include "platform/media/graph/FilterGraph.h"

#include <algorithm>
#include <chrono>

namespace media {
namespace {

// A filter whose pin enumeration fails counts as having no input pin, so it starts among the
// sources.
bool HasInputPin(IBaseFilter* filter) {
  CComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return false;
  CComPtr<IPin> pin;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir = PINDIR_OUTPUT;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_INPUT) return true;
  }
  return false;
}

}  // namespace

FilterGraph::~FilterGraph() {
  // Streaming threads end before the filters lose their graph.
  StopFilters();
  // Each filter's connections are broken on both sides before it leaves the graph, so no pin is
  // left with a peer in a filter that has left.
  for (Member& member : m_filters) {
    DisconnectPins(member.filter);
    member.filter->JoinFilterGraph(nullptr, nullptr);
  }
}

HRESULT FilterGraph::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IGraphBuilder) return Expose<IGraphBuilder>(this, object);
  if (riid == IID_IMediaControl) return Expose<IMediaControl>(this, object);
  if (riid == IID_IMediaEvent) return Expose<IMediaEvent>(this, object);
  if (riid == IID_IMediaEventSink) return Expose<IMediaEventSink>(this, object);
  return RefCounted::QueryInterface(riid, object);
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, const wchar_t* name) {
  if (!filter) return E_POINTER;
  if (m_running) return VFW_E_NOT_STOPPED;
  if (Contains(filter)) return E_INVALIDARG;
  const HRESULT hr = filter->JoinFilterGraph(this, name);
  if (FAILED(hr)) return hr;
  m_filters.push_back({filter, name ? name : L""});
  m_startOrderKnown = false;
  return S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
  if (!filter) return E_POINTER;
  if (m_running) return VFW_E_NOT_STOPPED;
  auto it = std::find_if(m_filters.begin(), m_filters.end(),
                         [filter](const Member& m) { return m.filter == filter; });
  if (it == m_filters.end()) return E_INVALIDARG;
  DisconnectPins(filter);
  filter->JoinFilterGraph(nullptr, nullptr);
  m_filters.erase(it);
  m_startOrderKnown = false;
  return S_OK;
}

HRESULT FilterGraph::Run() {
  {
    std::lock_guard lock(m_eventMutex);
    // Cleared before any filter runs, so a completion reported while filters start, such as from a
    // grabber's OnRun, is kept.
    m_completed = false;
  }
  m_running = true;
  for (IBaseFilter* filter : StartOrder()) {
    const HRESULT hr = filter->Run(0);
    // A filter that fails to run stops the whole graph, including the filters already started.
    if (FAILED(hr)) {
      StopFilters();
      return hr;
    }
  }
  return S_OK;
}

HRESULT FilterGraph::Stop() {
  StopFilters();
  return S_OK;
}

HRESULT FilterGraph::WaitForCompletion(long timeoutMs, long* code) {
  if (!code) return E_POINTER;
  *code = 0;
  // Waiting is allowed only while running. A negative timeout waits without limit, and zero checks
  // once.
  if (!m_running) return VFW_E_WRONG_STATE;
  std::unique_lock lock(m_eventMutex);
  // Either flag ends the wait; when both are set, the code reports EC_COMPLETE.
  const auto done = [this] { return m_completed || m_aborted; };
  if (timeoutMs < 0) {
    m_eventChanged.wait(lock, done);
  } else if (!m_eventChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) {
    return E_ABORT;
  }
  // A sample that came before the stream ended is still delivered.
  *code = m_completed ? EC_COMPLETE : EC_ERRORABORT;
  return S_OK;
}

HRESULT FilterGraph::GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs) {
  if (!code || !param1 || !param2) return E_POINTER;
  std::unique_lock lock(m_eventMutex);
  const auto any = [this] { return !m_events.empty(); };
  if (timeoutMs < 0) {
    m_eventChanged.wait(lock, any);
  } else if (!m_eventChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), any)) {
    return E_ABORT;
  }
  const Event event = m_events.front();
  m_events.pop_front();
  *code = event.code;
  *param1 = event.param1;
  *param2 = event.param2;
  return S_OK;
}

HRESULT FilterGraph::Notify(long code, intptr_t param1, intptr_t param2) {
  {
    std::lock_guard lock(m_eventMutex);
    // EC_COMPLETE only sets its flag and is never queued. EC_ERRORABORT sets the abort flag and is
    // queued, and every other code is only queued.
    if (code == EC_COMPLETE) {
      m_completed = true;
    } else {
      // A stream that ended by itself stays ended until the graph is stopped.
      if (code == EC_ERRORABORT) m_aborted = true;
      m_events.push_back({code, param1, param2});
    }
  }
  // WaitForCompletion and GetEvent wait on the same condition, so all waiters are woken and each
  // rechecks its own predicate.
  m_eventChanged.notify_all();
  return S_OK;
}

bool FilterGraph::Contains(IBaseFilter* filter) const {
  return std::any_of(m_filters.begin(), m_filters.end(),
                     [filter](const Member& m) { return m.filter == filter; });
}

void FilterGraph::DisconnectPins(IBaseFilter* filter) {
  CComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return;
  CComPtr<IPin> pin;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    CComPtr<IPin> peer;
    // The peer is disconnected first. Either call fails with VFW_E_NOT_STOPPED while its filter
    // runs, and the results are ignored.
    if (SUCCEEDED(pin->ConnectedTo(&peer))) peer->Disconnect();
    pin->Disconnect();
  }
}

const std::vector<IBaseFilter*>& FilterGraph::StartOrder() {
  // Two passes keep the order of addition within each group: a source A added before B, a filter
  // with an input, gives B then A.
  if (!m_startOrderKnown) {
    m_startOrder.clear();
    for (const Member& m : m_filters)
      if (HasInputPin(m.filter)) m_startOrder.push_back(m.filter);
    for (const Member& m : m_filters)
      if (!HasInputPin(m.filter)) m_startOrder.push_back(m.filter);
    m_startOrderKnown = true;
  }
  return m_startOrder;
}

void FilterGraph::StopFilters() {
  // Sources first, so nothing is delivered into a stopped filter.
  const std::vector<IBaseFilter*>& order = StartOrder();
  // Every member gets Stop, including those a failed Run never reached.
  for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->Stop();
  m_running = false;
  std::lock_guard lock(m_eventMutex);
  m_completed = false;
  m_aborted = false;
}

}  // namespace media
