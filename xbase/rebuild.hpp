#pragma once
// Index rebuilds that a crash or a failure cannot leave half done, and the
// tag definitions a repair starts from.
//
// A rebuild writes a complete new bag beside the old one (the bag's name with
// ".new" added), syncs it, and renames it over the old file while the table is
// open exclusively; the directory is synced after the rename. A process killed
// (or a machine losing power) at any moment leaves the old bag or the new one,
// never a mix; a failure before the rename removes the new file and leaves the
// old bag byte for byte as it was. A ".new" file left by a killed rebuild is
// overwritten by the next one.
//
// Table::rebuildBag() is the engine call a program uses to rebuild a table's
// bags with progress (Table::reindex() rebuilds every open bag through it).
// When a damaged bag keeps the table from opening, open the table with
// OpenOptions::openStructural = false, read the definitions with
// readTagDefinitions() (or take them from elsewhere when the tag directory
// itself is unreadable) and call rebuildBag() for that bag.

#include <string>
#include <vector>

#include "table.hpp"

namespace xbase {

// The definitions of every tag of a bag, in the bag's order, read from the tag
// directory and the tag headers only: the tags' pages, the free list and the
// sibling links are never read, so a bag whose pages are garbage still
// answers. Each TagSpec carries bagPath. Throws Error(Corrupt) naming the bag
// when the directory itself cannot be read, Error(NotFound) when the file is
// missing.
std::vector<TagSpec> readTagDefinitions(const std::string& bagPath);

// The structural bag of a table (T.cdx, else T.nsx) when one exists.
std::string structuralBagPath(const std::string& tablePath);

// The format a bag path names (.nsx is NSX, anything else CDX); an existing
// file's content decides when its extension says neither.
IndexFormat bagFormatOf(const std::string& bagPath);

// Puts a finished file in place of another: the new file takes the old one's
// permissions and owner (as far as allowed), is renamed over it, and the
// directory is synced. The caller has synced the new file's content.
void installFile(const std::string& fresh, const std::string& target);

// Copies a file's bytes to a new file (truncating it). Used to add a tag to a
// copy of a bag. Opens its own descriptor on from: call it only while no
// fcntl lock of this process on from matters (an exclusive open).
void copyFileBytes(const std::string& from, const std::string& to);

}  // namespace xbase
