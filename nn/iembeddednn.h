#ifndef MORAVEL_NN_IEMBEDDEDNN_H
#define MORAVEL_NN_IEMBEDDEDNN_H

#include <memory>

// A network that also runs on the robot's microcontroller board: it keeps
// its genome packed in the board's byte format, so that experiments can
// send it to the robot, and it can be rebuilt from such a buffer.
class IEmbeddedNN
{
public:
    IEmbeddedNN();
    virtual ~IEmbeddedNN();
    IEmbeddedNN(const IEmbeddedNN&) = delete;
    IEmbeddedNN& operator=(const IEmbeddedNN&) = delete;

    // Copies GetEmbeddedGenomeBufferSize() bytes from `buffer` and rebuilds
    // the emulated board network from them.
    virtual void SetEmbeddedGenomeBuffer(unsigned char* buffer) = 0;

    // Null until the network has allocated its buffer.
    unsigned char* GetEmbeddedGenomeBuffer();
    unsigned char GetEmbeddedGenomeBufferSize();

    // The byte a board sensor reads for a network input: input x 255 in
    // single precision, truncated toward zero, of which only the low 8 bits
    // count (values outside [0, 1] wrap around; not-a-number gives 0).
    static unsigned char InputToSensorValue(float input);

protected:
    // Replaces the buffer by `size` zero bytes, owned by this object.
    void AllocEmbeddedGenomeBuffer(unsigned char size);

    unsigned char* mEmbeddedGenomeBuffer;
    unsigned char mEmbeddedGenomeBufferSize;

private:
    std::unique_ptr<unsigned char[]> mBufferStorage;
};

#endif
