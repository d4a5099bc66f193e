#pragma once
// What every store call returns: a value, or why there is none. "No such row" (NotFound) and
// the refusals of the domain (a wrong password, too few cards, a conflict) are states of their
// own, never confused with a failure of the store itself (Error: I/O, a busy time-out, a broken
// file), whose text says what went wrong, so a server can log it and tell the player to try
// again instead of telling him his password is wrong.
//
//   store::Result<UserRecord> u = db.findUser(7);
//   if (u) use(*u);
//   else if (u.status() == StoreResult::NotFound) ...
//   else log("%s", u.error().c_str());

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace store {

enum class StoreResult {
    Ok,
    NotFound,
    BadPassword,  // a credential that does not match (or has expired)
    NotEnoughCards,
    Conflict,  // the row exists already, or the change was made before
    Refused,   // a rule of the domain says no (error() says which)
    Error,     // the store failed; error() has the text
};
const char* toString(StoreResult r);
inline std::ostream& operator<<(std::ostream& os, StoreResult r) {
    return os << toString(r);
}

// The value of a call that returns nothing but its outcome.
struct Done {};

template <typename T>
class Result {
  public:
    Result(T value) : status_(StoreResult::Ok), value_(std::move(value)) {}  // NOLINT: implicit on purpose
    static Result fail(StoreResult status, std::string text = {}) {
        Result r;
        r.status_ = status == StoreResult::Ok ? StoreResult::Error : status;
        r.error_ = std::move(text);
        return r;
    }
    static Result notFound() { return fail(StoreResult::NotFound); }
    static Result error(std::string text) { return fail(StoreResult::Error, std::move(text)); }
    // Another call's failure, carried on with its status and text.
    template <typename U>
    static Result failed(const Result<U>& other) {
        return fail(other.status(), other.error());
    }

    StoreResult status() const { return status_; }
    bool ok() const { return status_ == StoreResult::Ok; }
    explicit operator bool() const { return ok(); }
    bool isError() const { return status_ == StoreResult::Error; }
    bool isNotFound() const { return status_ == StoreResult::NotFound; }
    // The store's text for Error; a short reason for Refused; empty otherwise.
    const std::string& error() const { return error_; }

    // Only when ok(): asking a failed result for its value is a programming error and stops
    // the program with the failure's text.
    const T& value() const& { return checked(); }
    T& value() & { return checked(); }
    T&& value() && { return std::move(checked()); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }

    bool operator==(StoreResult s) const { return status_ == s; }

  private:
    Result() = default;
    T& checked() const {
        if (!value_) {
            std::fprintf(stderr, "store::Result: value of a failed result (%s: %s)\n", toString(status_),
                         error_.c_str());
            std::abort();
        }
        return const_cast<T&>(*value_);
    }
    StoreResult status_ = StoreResult::Error;
    std::optional<T> value_;
    std::string error_;
};

using Status = Result<Done>;
inline Status okStatus() {
    return Status(Done{});
}

template <typename T>
std::ostream& operator<<(std::ostream& os, const Result<T>& r) {
    os << toString(r.status());
    if (!r.error().empty()) os << " (" << r.error() << ")";
    return os;
}

}  // namespace store
