// The view limits of a scene, in view units (twice what a script gives).
#pragma once

struct QViewRestrictionStruct {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    int isOn = 0;  // the limits apply only while this is not 0

    constexpr QViewRestrictionStruct() = default;
    void Clear() { *this = QViewRestrictionStruct(); }
};
