#pragma once
// CDX-only helpers beyond the IndexBag interface.

#include "index.hpp"

namespace xbase {

// A CDX file does not record a tag's key type, yet the pad byte of its
// compressed leaves depends on it (blank for character keys, 0 otherwise).
// Tags open as Character; whoever knows the key expression's type sets the
// real one before reading the tag. Same as Tag::setKeyType; cached pages of
// the bag are written and dropped.
void setCdxKeyType(Tag& tag, KeyType type);

}  // namespace xbase
