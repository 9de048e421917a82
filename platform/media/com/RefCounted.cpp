/*
 * Keeps one atomic count per object; QueryInterface answers IUnknown only, and the Release that
 * reaches zero deletes the object.
 */
#include "platform/media/com/RefCounted.h"

namespace media {

HRESULT RefCounted::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown) return Expose<IUnknown>(this, object);
  return E_NOINTERFACE;
}

unsigned long RefCounted::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

unsigned long RefCounted::Release() {
  // acq_rel makes other holders' writes visible before the delete.
  const unsigned long left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

}  // namespace media
