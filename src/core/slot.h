#pragma once

#include <functional>
#include <utility>

namespace scope {

// An output slot: holds at most one link. Firing an empty slot does nothing. Where a target
// needs the link's index, the index is bound into the callable when the link is made.
template <typename... Args> class Slot {
public:
    using Target = std::function<void(Args...)>;

    Slot() = default;
    void connect(Target target) { m_target = std::move(target); }

    void operator()(Args... args) const {
        if (m_target)
            m_target(std::forward<Args>(args)...);
    }

private:
    Target m_target;
};

} // namespace scope
