// Per-compilation state a statement family keeps for itself: FamilyState<T>(s) is a T
// value-initialised on first use in each compilation, so a family adds its own struct without
// touching CompilerState.
#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace ky::compiler {

class FamilyStates {
 public:
  FamilyStates() = default;
  FamilyStates(const FamilyStates& other) { *this = other; }
  FamilyStates& operator=(const FamilyStates& other) {
    if (this == &other) return *this;
    m_items.clear();
    for (const auto& [type, item] : other.m_items) m_items.emplace(type, item->clone());
    return *this;
  }
  FamilyStates(FamilyStates&&) noexcept = default;
  FamilyStates& operator=(FamilyStates&&) noexcept = default;
  ~FamilyStates() = default;

  template <class T>
  T& get() {
    std::unique_ptr<Item>& slot = m_items[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<Holder<T>>();
    return static_cast<Holder<T>&>(*slot).value;
  }
  void clear() { m_items.clear(); }

 private:
  struct Item {
    virtual ~Item() = default;
    virtual std::unique_ptr<Item> clone() const = 0;
  };
  template <class T>
  struct Holder final : Item {
    T value{};
    std::unique_ptr<Item> clone() const override { return std::make_unique<Holder>(*this); }
  };
  std::unordered_map<std::type_index, std::unique_ptr<Item>> m_items;
};

}  // namespace ky::compiler
