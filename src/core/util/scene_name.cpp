#include "core/util/scene_name.h"

#include "core/log.h"

#include <cstring>

int QScene_IsValidPath(const char* caller, const char* path)
{
    bool valid = path && std::strlen(path) >= 3 && path[0] == '.' && path[1] == '\\';
    // A name that reached past "Scenes" could load or overwrite files anywhere.
    if (valid) {
        const char* name = path + 2;
        valid = !std::strpbrk(name, "\\/:") && !std::strstr(name, "..");
    }
    if (!valid) WriteLog("%s(%s): Error! not a scene name\n", caller, path ? path : "");
    return valid ? 1 : 0;
}
