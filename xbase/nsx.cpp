#include "index.hpp"
#include "error.hpp"
namespace xbase {
std::unique_ptr<IndexBag> openNsx(std::unique_ptr<File> f) { fail(ErrorCode::Argument, f->path() + ": NSX not built yet"); }
std::unique_ptr<IndexBag> createNsx(std::unique_ptr<File> f) { fail(ErrorCode::Argument, f->path() + ": NSX not built yet"); }
}
