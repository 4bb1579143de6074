// Names of scenes and screens as scripts, Escape and save files pass them: ".\" and the
// name of a directory right below "Scenes".
#pragma once

// 1 when the path is ".\" followed by at least one character and names a directory right
// below "Scenes": no further '\' or '/', no ':' and no "..". Otherwise 0 and a log line
// naming the caller.
int QScene_IsValidPath(const char* caller, const char* path);
