#include "index.hpp"
#include "error.hpp"
namespace xbase {
std::unique_ptr<IndexBag> openCdx(std::unique_ptr<File> f) { fail(ErrorCode::Argument, f->path() + ": CDX not built yet"); }
std::unique_ptr<IndexBag> createCdx(std::unique_ptr<File> f) { fail(ErrorCode::Argument, f->path() + ": CDX not built yet"); }
}
