// A sound track: one sound file that can be started once or looping, stopped, asked
// whether it plays, and given a volume and a direction. The positional and the plain WAV
// tracks derive from QSoundTrackClass.
#pragma once

class QSoundTrackInterface {
public:
    virtual int isSoundOk() = 0;
    virtual int PlayTheSound(int position, int loop) = 0;
    virtual int StopTheSound() = 0;
    virtual int isPlaing() = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void Set_Direction(double direction) = 0;
    virtual void SetVolume_FromDirection(int yaw) = 0;

protected:
    ~QSoundTrackInterface() = default;
};

// Each operation of the base only logs that it is abstract; slots 0 to 3 answer 0.
class QSoundTrackClass : public QSoundTrackInterface {
public:
    QSoundTrackClass();
    virtual ~QSoundTrackClass();
    QSoundTrackClass(const QSoundTrackClass&) = delete;
    QSoundTrackClass& operator=(const QSoundTrackClass&) = delete;

    int isSoundOk() override;
    int PlayTheSound(int position, int loop) override;
    int StopTheSound() override;
    int isPlaing() override;
    void SetVolume(int volume) override;
    void Set_Direction(double direction) override;
    void SetVolume_FromDirection(int yaw) override;

    int isFon = 1;           // 0: played once; the sound list deletes it once it stops
    char TrackName[260] = {};
    int Volume = 0;          // -100 (silent) .. 0 (full)
    int Direction = 2000;    // yaw units; 2000: no direction
};
