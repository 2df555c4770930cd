// The ear of the scene. Its static pause silences every source at once and freezes their play positions,
// without changing what each source is doing, so unpausing picks everything up where it was.
//
//     AudioListener::pause = true;    if (AudioListener::pause) ...
#pragma once

namespace bexo {

class AudioListener {
public:
    struct PauseSwitch {
        PauseSwitch& operator=(bool paused);
        operator bool() const;
    };
    static inline PauseSwitch pause;
};

}  // namespace bexo
