#pragma once
// An enumerator over a snapshot of items taken when it was made (a filter's
// pins, the device list): Next hands out one new reference per item, in
// order, and Reset starts again from the first.

#include <functional>
#include <utility>
#include <vector>

#include "platform/media/com/RefCounted.h"

namespace media {

template <class Interface, class Element, class Item>
class SnapshotEnum final : public RefCounted, public Interface {
 public:
  // Makes the element handed out for an item, with one reference for the caller.
  using MakeElement = std::function<Element*(const Item&)>;

  SnapshotEnum(const IID& iid, std::vector<Item> items, MakeElement make)
      : m_iid(iid), m_items(std::move(items)), m_make(std::move(make)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == m_iid) return Expose<Interface>(this, object);
    return RefCounted::QueryInterface(riid, object);
  }

  HRESULT Next(unsigned long count, Element** elements, unsigned long* fetched) override {
    if (!elements) return E_POINTER;
    unsigned long taken = 0;
    while (taken < count && m_next < m_items.size()) elements[taken++] = m_make(m_items[m_next++]);
    if (fetched) *fetched = taken;
    return taken == count ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }

 private:
  const IID m_iid;
  std::vector<Item> m_items;
  MakeElement m_make;
  size_t m_next = 0;
};

}  // namespace media
