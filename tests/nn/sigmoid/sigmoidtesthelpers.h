/*
 * Lets sigmoid network tests describe a factory setup as one value, apply it through the factory's
 * setters, and then build a network whose concrete type is checked. Settings must be applied
 * before the network is created to have any effect on it.
 */
#ifndef MORAVEL_TESTS_NN_SIGMOID_SIGMOIDTESTHELPERS_H
#define MORAVEL_TESTS_NN_SIGMOID_SIGMOIDTESTHELPERS_H

#include <memory>

#include <gtest/gtest.h>

#include "nn/sigmoid/sigmoidnn.h"
#include "nn/sigmoid/sigmoidnnfactory.h"

// The network the factory builds from `genome`, checked to be a SigmoidNN.
inline std::unique_ptr<SigmoidNN> CreateSigmoid(SigmoidNNFactory& factory, Genome* genome)
{
    NeuralNetwork* net = factory.Create(genome);
    SigmoidNN* sigmoid = dynamic_cast<SigmoidNN*>(net);
    // A null from the factory passes this check, since both pointers are then null; callers get an
    // empty pointer and must test for it.
    EXPECT_EQ(net, sigmoid) << "the factory built something else than a sigmoid network";
    return std::unique_ptr<SigmoidNN>(sigmoid);
}

// Architecture and encoding of a factory in one value, for tables of cases.
struct SigmoidSettings
{
    unsigned char internal = 0;
    bool fully = true;
    bool recurrent = true;
    bool onlyOutput = false;
    unsigned char direct = 0;
    unsigned char bias = 1;
    unsigned char alphaBits = 0;
    unsigned char signBits = 0;
    unsigned char existBits = 0;
    unsigned char strengthBits = 4;
    unsigned char range = 4;

    void ApplyTo(SigmoidNNFactory& factory) const
    {
        factory.SetNumInternal(internal);
        factory.SetFullyConnected(fully);
        factory.SetRecurrent(recurrent);
        factory.SetRecurrentOnlyOutput(onlyOutput);
        factory.SetNumInputDirectlyConnectedOutput(direct);
        factory.SetNumBias(bias);
        // Index 0 is alpha and 1 the sign for neurons; for synapses 0 is existence and 1 strength.
        factory.SetNeuronBits(0, alphaBits);
        factory.SetNeuronBits(1, signBits);
        factory.SetSynapseBits(0, existBits);
        factory.SetSynapseBits(1, strengthBits);
        factory.SetStrengthRange(range);
    }
};

#endif
