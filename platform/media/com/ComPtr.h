#pragma once
// A counted interface reference: holds one reference and releases it when
// cleared, assigned anew or destroyed.

#include <cstddef>
#include <memory>
#include <utility>

template <class T>
class CComPtr {
 public:
  CComPtr() noexcept = default;
  CComPtr(std::nullptr_t) noexcept {}
  CComPtr(T* p) noexcept : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.m_p) {}
  CComPtr(CComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* p) noexcept {
    if (p) p->AddRef();
    Reset(p);
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.m_p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) Reset(std::exchange(other.m_p, nullptr));
    return *this;
  }
  CComPtr& operator=(std::nullptr_t) noexcept {
    Release();
    return *this;
  }

  // Drops the reference held, if any.
  void Release() noexcept { Reset(nullptr); }
  // Takes over a reference the caller owns.
  void Attach(T* p) noexcept { Reset(p); }
  // Hands the reference over to the caller.
  T* Detach() noexcept { return std::exchange(m_p, nullptr); }

  // The slot for an out-parameter. Whatever was held is released first, so
  // filling a reference that is not empty never leaks the old one.
  T** operator&() noexcept {
    Release();
    return &m_p;
  }

  T* operator->() const noexcept { return m_p; }
  operator T*() const noexcept { return m_p; }

 private:
  void Reset(T* p) noexcept {
    // Cleared before the old object is released, in case its release
    // reaches back into this reference.
    if (T* old = std::exchange(m_p, p)) old->Release();
  }

  T* m_p = nullptr;
};
