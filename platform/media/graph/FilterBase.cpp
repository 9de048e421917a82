/*
 * Gives the layer's filters their shared COM side. Pins registered by the derived filter are
 * listed through a snapshot enumerator. Run and Stop keep an atomic state around the OnRun and
 * OnStop hooks, and events go to the sink of the graph the filter joined.
 */
#include "platform/media/graph/FilterBase.h"

#include <utility>

#include "platform/media/com/ComPtr.h"
#include "platform/media/dshow/Graph.h"
#include "platform/media/graph/SnapshotEnum.h"

namespace media {

HRESULT FilterBase::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_IBaseFilter) return Expose<IBaseFilter>(this, object);
  return RefCounted::QueryInterface(riid, object);
}

HRESULT FilterBase::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  // The enumerator gets its own copy of the pin list. Each pin it hands out is AddRef'd, which
  // counts on the filter because pins share its count.
  std::vector<CComPtr<IPin>> all(m_pins.begin(), m_pins.end());
  *pins = new SnapshotEnum<IEnumPins, IPin, CComPtr<IPin>>(IID_IEnumPins, std::move(all),
                                                           [](const CComPtr<IPin>& pin) {
                                                             pin->AddRef();
                                                             return static_cast<IPin*>(pin);
                                                           });
  (*pins)->AddRef();
  return S_OK;
}

HRESULT FilterBase::JoinFilterGraph(IGraphBuilder* graph, const wchar_t*) {
  m_events = nullptr;
  if (graph) {
    CComPtr<IMediaEventSink> sink;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink))))
      m_events = sink;
  }
  return S_OK;
}

HRESULT FilterBase::Run(REFERENCE_TIME) {
  const FILTER_STATE before = m_state.exchange(State_Running);
  const HRESULT hr = OnRun();
  if (FAILED(hr)) m_state = before;
  return hr;
}

HRESULT FilterBase::Stop() {
  // OnStop runs while the state still reads running, so pins refuse to disconnect until it has
  // returned.
  OnStop();
  m_state = State_Stopped;
  return S_OK;
}

HRESULT FilterBase::GetState(unsigned long, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = m_state;
  return S_OK;
}

void FilterBase::NotifyEvent(long code, intptr_t param) {
  if (m_events) m_events->Notify(code, param, 0);
}

}  // namespace media
