/*
 * Answers FindInterface in one of three ways. With no category it asks the filter itself. With
 * LOOK_UPSTREAM_ONLY it searches the filter and then, depth first, the filters connected to its
 * input pins. With any other category it searches the filter's output pins of this layer's PinBase
 * type that have that category and, when a type is given, carry that major type. SetFiltergraph
 * stores a graph once; the searches do not use it.
 */
#include "platform/media/graph/CaptureGraphBuilder.h"

#include "platform/media/graph/Pins.h"

namespace media {
namespace {

// Filters feeding one another never loop in a capture graph; the bound only
// keeps a malformed graph from recursing without end.
constexpr int kMaxUpstreamDepth = 16;

// The media type a pin carries now: its connection's, or the one it offers.
bool PinCarries(PinBase& pin, const GUID& major) {
  // A pin that is neither connected nor an output offers no type, so it never matches.
  if (pin.IsConnected()) return pin.ConnectionType().get().majortype == major;
  auto* output = dynamic_cast<OutputPin*>(&pin);
  MediaType offered;
  return output && SUCCEEDED(output->GetMediaType(offered)) && offered.get().majortype == major;
}

HRESULT FindOnOutputPins(const GUID& category, const GUID* type, IBaseFilter* filter, REFIID riid,
                         void** object) {
  CComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return E_NOINTERFACE;
  CComPtr<IPin> pin;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    // Only this layer's pins report a category, so pins of any other kind are skipped.
    auto* ours = dynamic_cast<PinBase*>(static_cast<IPin*>(pin));
    PIN_DIRECTION dir = PINDIR_INPUT;
    if (!ours || FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) continue;
    if (ours->Category() != category) continue;
    if (type && !PinCarries(*ours, *type)) continue;
    // The first matching pin that exposes riid wins; later pins are not looked at.
    if (SUCCEEDED(pin->QueryInterface(riid, object))) return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT FindUpstream(IBaseFilter* filter, REFIID riid, void** object, int depth) {
  if (SUCCEEDED(filter->QueryInterface(riid, object))) return S_OK;
  // A filter at the depth limit is still asked itself; only the filters that feed it are not
  // searched.
  if (depth >= kMaxUpstreamDepth) return E_NOINTERFACE;
  CComPtr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(&pins)) || !pins) return E_NOINTERFACE;
  CComPtr<IPin> pin;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir = PINDIR_OUTPUT;
    CComPtr<IPin> feeder;
    if (FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_INPUT ||
        FAILED(pin->ConnectedTo(&feeder)))
      continue;
    PIN_INFO info{};
    if (FAILED(feeder->QueryPinInfo(&info))) continue;
    CComPtr<IBaseFilter> upstream;
    // PIN_INFO's filter comes AddRef'ed, so Attach takes over that reference and releases it when
    // upstream leaves scope.
    upstream.Attach(info.pFilter);
    if (upstream && SUCCEEDED(FindUpstream(upstream, riid, object, depth + 1))) return S_OK;
  }
  return E_NOINTERFACE;
}

}  // namespace

HRESULT CaptureGraphBuilder::QueryInterface(REFIID riid, void** object) {
  if (riid == IID_ICaptureGraphBuilder2) return Expose<ICaptureGraphBuilder2>(this, object);
  return RefCounted::QueryInterface(riid, object);
}

HRESULT CaptureGraphBuilder::SetFiltergraph(IGraphBuilder* graph) {
  if (!graph) return E_POINTER;
  if (m_graph) return E_UNEXPECTED;
  m_graph = graph;
  return S_OK;
}

HRESULT CaptureGraphBuilder::FindInterface(const GUID* category, const GUID* type,
                                           IBaseFilter* filter, REFIID riid, void** object) {
  if (!filter || !object) return E_POINTER;
  *object = nullptr;
  if (category && *category == LOOK_UPSTREAM_ONLY) return FindUpstream(filter, riid, object, 0);
  if (category) return FindOnOutputPins(*category, type, filter, riid, object);
  return filter->QueryInterface(riid, object);
}

}  // namespace media
