#pragma once

#include <link.h>

// The shared libraries loaded now, by their paths, from the dynamic linker's
// own list: cheaper than reading the process's memory map, and the same
// count in the app and in the bare program it is compared with.
inline int loadedLibraryCount()
{
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                ++*static_cast<int *>(data);
            return 0;
        },
        &count);
    return count;
}
