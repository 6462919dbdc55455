// Script lines that pick menu items by the keys, as a user without a mouse
// would: Right moves the highlight one item along, Enter picks it.
#pragma once

#include <initializer_list>
#include <string>

namespace fixture {

// Keys that pick item n (from 1) of the menu shown: n times Right, then Enter.
inline std::string item(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key Right\n";
    return s + "key Enter\n";
}

// Items picked one after another, each from the menu the one before opens.
inline std::string menu_path(std::initializer_list<int> items) {
    std::string s;
    for (int n : items) s += item(n);
    return s;
}

// The same key n times.
inline std::string repeat_key(const std::string& name, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key " + name + "\n";
    return s;
}

}  // namespace fixture
