#ifndef MORAVEL_EXP_KHEPERAVISIONSETTINGS_H
#define MORAVEL_EXP_KHEPERAVISIONSETTINGS_H

#include <wx/string.h>

class XMLElement;

// The settings the camera experiments of the Khepera share: the output
// scheme, the visual sensor and the motor scale, with their questions and
// their settings-file attributes (motor_scale, push_pull, motion).
struct KheperaVisionSettings
{
    static constexpr unsigned char LINEAR_CAMERA_PIXELS = 25;
    static constexpr unsigned char MOTION_DETECTOR_PIXELS = 32;
    static constexpr unsigned char MAX_MOTOR_SCALE = 128;

    bool pushPull;
    bool motion;
    unsigned char motorScale;

    // The pixels (= network inputs) of the chosen sensor.
    unsigned char NumPixels() const { return motion ? MOTION_DETECTOR_PIXELS : LINEAR_CAMERA_PIXELS; }

    // The three questions, captioned "Configure Khepera Vision"; a cancelled
    // one leaves its setting.
    void Ask();
    // Reads the three attributes; `who` prefixes the status line of a motor
    // scale outside 1 ... 128, which keeps the current one.
    void Load(const XMLElement* element, const wxString& who);
    // Adds the three attributes in their order.
    void Save(XMLElement* element) const;
};

#endif
