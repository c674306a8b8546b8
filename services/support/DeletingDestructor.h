#pragma once

// Microsoft's compiler gives a class with a virtual destructor one table slot,
// a scalar deleting destructor that takes a flag; GCC gives it two. A class
// whose table another module may call declares that slot as an ordinary
// virtual function, `void* __thiscall DeletingDestructor(unsigned flags)`,
// keeps its C++ destructor non-virtual, and defines the slot with this: the
// object is destroyed, its memory freed only when the caller asks, and its
// address returned, as Microsoft's compiler does. Needs nothing but the
// language, so the test doubles and the stand-ins may use it as well.
constexpr unsigned DELETING_DESTRUCTOR_FREE = 1;  // bit 0 of the flags: free the memory too

#define DEFINE_DELETING_DESTRUCTOR(Class)           \
    void* Class::DeletingDestructor(unsigned flags) \
    {                                               \
        this->Class::~Class();                      \
        if (flags & DELETING_DESTRUCTOR_FREE)       \
            ::operator delete(this);                \
        return this;                                \
    }
