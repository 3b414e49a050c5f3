#pragma once

// A callable that its holder cannot do without: a query of the window's state or an action the program must
// provide. It has no empty state, so a bag of hooks that leaves one out does not build, and an empty function
// handed in stops the program where the bag is made: the first test that assembles the holder fails, rather than
// a user who finds a command doing nothing.

#include <QtGlobal>
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace jvz {

template <class Signature> class Required;

template <class R, class... Args> class Required<R(Args...)> {
public:
    Required() = delete;
    Required(std::nullptr_t) = delete;

    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, Required> && std::is_invocable_r_v<R, F&, Args...>) Required(F&& f)
        : m_f(std::forward<F>(f)) // NOLINT: converts as std::function does
    {
        if (!m_f)
            qFatal("A required hook was handed in empty");
    }

    R operator()(Args... args) const { return m_f(std::forward<Args>(args)...); }

    // The callable as a plain function, for an interface that takes one.
    const std::function<R(Args...)>& function() const { return m_f; }

private:
    std::function<R(Args...)> m_f;
};

} // namespace jvz
