#include "index.hpp"

#include <cctype>

#include "error.hpp"

namespace xbase {

Tag* IndexBag::tag(std::string_view name) {
    for (Tag* t : tags()) {
        const std::string& n = t->info().name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(n[i])) ==
                   std::toupper(static_cast<unsigned char>(name[i]));
        if (same) return t;
    }
    return nullptr;
}

std::unique_ptr<IndexBag> openIndexBag(const std::string& path, OpenMode mode) {
    auto file = File::open(path, mode);
    unsigned char sig = 0;
    file->readAt(0, &sig, 1);
    // NSX files start with their signature byte; CDX files with a page pointer.
    // A file whose first byte says neither (empty, damaged) is read as its
    // extension names it, so the error names the right format.
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool nsxName = ext == ".nsx";
    if (sig == 'i' || sig == 'I' || nsxName) return openNsx(std::move(file));
    return openCdx(std::move(file));
}

std::unique_ptr<IndexBag> createIndexBag(const std::string& path, IndexFormat format) {
    auto file = File::create(path);
    return format == IndexFormat::Nsx ? createNsx(std::move(file)) : createCdx(std::move(file));
}

}  // namespace xbase
