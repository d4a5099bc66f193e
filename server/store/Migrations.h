#pragma once
// The store's schema, as an ordered list of migrations; a database records how many it
// has applied and gets the rest on open.

#include <vector>

namespace store {

const std::vector<const char*>& migrations();

}  // namespace store
