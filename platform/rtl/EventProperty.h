// TEventProperty<R(Args...)>: an event property of a component (OnClick, OnChange, ...). It behaves as
// the std::function it holds (assigned from a callable or nullptr, copied, tested, called,
// converted to a std::function), but takes one pointer of room while no handler is assigned.
// A control has dozens of events and a form hundreds of controls, of which few get a handler:
// a full std::function per event made every control about 600 bytes larger.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

template <class Signature>
class TEventProperty;

template <class R, class... Args>
class TEventProperty<R(Args...)> {
public:
  using Function = std::function<R(Args...)>;

  TEventProperty() noexcept = default;
  TEventProperty(std::nullptr_t) noexcept {}
  TEventProperty(const TEventProperty& Other) : FHandler(Other.FHandler ? std::make_unique<Function>(*Other.FHandler) : nullptr) {}
  TEventProperty(TEventProperty&& Other) noexcept = default;
  template <class Callable, class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TEventProperty> &&
                                                     !std::is_same_v<std::decay_t<Callable>, std::nullptr_t> &&
                                                     std::is_constructible_v<Function, Callable>>>
  TEventProperty(Callable&& Handler) {
    Set(Function(std::forward<Callable>(Handler)));
  }
  ~TEventProperty() = default;

  TEventProperty& operator=(const TEventProperty& Other) {
    if (this != &Other) FHandler = Other.FHandler ? std::make_unique<Function>(*Other.FHandler) : nullptr;
    return *this;
  }
  TEventProperty& operator=(TEventProperty&& Other) noexcept = default;
  TEventProperty& operator=(std::nullptr_t) noexcept {
    FHandler.reset();
    return *this;
  }
  template <class Callable, class = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, TEventProperty> &&
                                                     !std::is_same_v<std::decay_t<Callable>, std::nullptr_t> &&
                                                     std::is_constructible_v<Function, Callable>>>
  TEventProperty& operator=(Callable&& Handler) {
    Set(Function(std::forward<Callable>(Handler)));
    return *this;
  }

  explicit operator bool() const noexcept { return FHandler != nullptr; }
  // Calling an event without a handler throws std::bad_function_call, as a std::function does.
  R operator()(Args... A) const {
    if (!FHandler) throw std::bad_function_call();
    return (*FHandler)(std::forward<Args>(A)...);
  }
  operator Function() const { return FHandler ? *FHandler : Function(); }

  template <class T>
  T* target() noexcept {
    return FHandler ? FHandler->template target<T>() : nullptr;
  }
  template <class T>
  const T* target() const noexcept {
    return FHandler ? FHandler->template target<T>() : nullptr;
  }

  friend bool operator==(const TEventProperty& Event, std::nullptr_t) noexcept { return !Event.FHandler; }

private:
  void Set(Function&& Handler) {
    if (Handler)
      FHandler = std::make_unique<Function>(std::move(Handler));
    else
      FHandler.reset();
  }

  std::unique_ptr<Function> FHandler;
};

static_assert(sizeof(TEventProperty<void()>) == sizeof(void*), "an unassigned event takes one pointer");
