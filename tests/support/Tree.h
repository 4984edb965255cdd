#pragma once
#include "core/Node.h"
#include <type_traits>

// A Ref for tree nodes made in tests. An effect holds itself through its
// variables and a child holds its parent, so a dropped tree stays alive
// until its back references are broken (Core::Node::releaseTree); a Tree
// breaks what it holds when it goes. Children added to a held node go with
// it. Objects that are not nodes are only released.
template <class T>
class Tree : public Ref<T> {
public:
    Tree() = default;
    Tree(T* object) : Ref<T>(object) {}
    Tree(const Ref<T>& object) : Ref<T>(object) {}
    // A tree of a derived class, held as its base.
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value && !std::is_same<U, T>::value>>
    Tree(const Ref<U>& object) : Ref<T>(object.get())
    {
    }
    Tree(const Tree& other) = default;
    Tree& operator=(const Tree& other) = default;
    ~Tree() { Core::releaseTreeOf(this->get()); }
};
