/*
 * Supplies do-nothing defaults for the hooks that regulator subclasses may override.
 */
#include "nn/spiking/regulator.h"

Regulator::~Regulator() = default;

void Regulator::Init(SpikingNN*)
{
}

void Regulator::Regulate(SpikingNN*)
{
}
