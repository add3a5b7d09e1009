// What the host objects ask of the session that drives them, and the link that ties them to it.
#pragma once

#include <atomic>

#include "comrt/comrt.h"

namespace host {

class item;

class session_hooks {
public:
    // The current value of a variable (left VT_EMPTY when the session has none).
    virtual void current_value(const item& variable, comrt::VARIANT* result) noexcept = 0;
    // Makes sure the library has computed the item's attributes (once per request of the session).
    virtual void ensure_computed(item& it) noexcept = 0;

protected:
    ~session_hooks() = default;
};
// Ties host objects to their session: shared by the session and its objects, and cut when the session ends,
// so that an object outliving its session answers as one of none. Another session's thread may ask whether the
// link still holds while the session ends on its own.
class session_link {
public:
    explicit session_link(session_hooks* hooks) : hooks_(hooks) {}
    session_hooks* hooks() const noexcept { return hooks_.load(std::memory_order_acquire); }
    void cut() noexcept { hooks_.store(nullptr, std::memory_order_release); }

private:
    std::atomic<session_hooks*> hooks_;
};

}  // namespace host
