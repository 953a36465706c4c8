#pragma once

#include <memory>
#include <type_traits>
#include <utility>

template <class Signature> class BasicFunctionRef;

// A non-owning reference to a callable, cheap enough to build for every
// statement. The callable must outlive the call it is passed to.
template <class Result, class... Arguments> class BasicFunctionRef<Result(Arguments...)> {
public:
    template <class Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, BasicFunctionRef> &&
             std::is_invocable_r_v<Result, Callable&, Arguments...>) BasicFunctionRef(Callable&& callable)
    noexcept // NOLINT: implicit by design
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          invoke_([](void* object, Arguments... arguments) -> Result {
              return (*static_cast<std::remove_reference_t<Callable>*>(object))(std::forward<Arguments>(arguments)...);
          })
    {
    }

    Result operator()(Arguments... arguments) const { return invoke_(object_, std::forward<Arguments>(arguments)...); }

private:
    void* object_;
    Result (*invoke_)(void*, Arguments...);
};
