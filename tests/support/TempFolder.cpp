#include "support/TempFolder.h"

#include <filesystem>

namespace corvane::test
{

TempFolder::~TempFolder()
{
    // Not File::deleteRecursively(), which takes a socket for a folder and then cannot delete it.
    std::error_code ignored;
    std::filesystem::remove_all (path(), ignored);
}

} // namespace corvane::test
