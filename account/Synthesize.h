/*
 * Expands one line in a class body into a protected, value-initialised field with a public virtual
 * getter and setter. Each expansion ends in the public section, so a class must write its own
 * access specifier before members it wants hidden.
 */
#pragma once
// A field with a virtual getter and setter, declared in the order of the accessor slots.

#define LB_SYNTHESIZE(Type, member, Name) \
  protected:                              \
    Type member{};                        \
                                          \
  public:                                 \
    virtual Type get##Name() const {      \
        return member;                    \
    }                                     \
    virtual void set##Name(Type v) {      \
        member = v;                       \
    }

// Passes by const reference to spare copies; a reference kept from the getter shows later sets.
#define LB_SYNTHESIZE_REF(Type, member, Name) \
  protected:                                  \
    Type member{};                            \
                                              \
  public:                                     \
    virtual const Type& get##Name() const {   \
        return member;                        \
    }                                         \
    virtual void set##Name(const Type& v) {   \
        member = v;                           \
    }
