#include "exact/modular.h"

// The inner loops of the exact run. The three kinds keep the common coefficients 1
// and -1 free of any multiplication. Integer arithmetic gives the same residues
// whichever instructions run it, so the loops are also built for AVX2, chosen at run
// time where the processor has it.
__attribute__((target_clones("avx2", "default"))) void addScaledResidues(
    std::uint64_t* target, const std::uint64_t* source, std::size_t count,
    const ModularFactor& factor, std::uint64_t p) {
    switch (factor.kind) {
        case ModularFactor::one:
            for (std::size_t index = 0; index < count; ++index) {
                target[index] = addModulo(target[index], source[index], p);
            }
            break;
        case ModularFactor::minusOne:
            for (std::size_t index = 0; index < count; ++index) {
                target[index] = subtractModulo(target[index], source[index], p);
            }
            break;
        case ModularFactor::general:
            for (std::size_t index = 0; index < count; ++index) {
                target[index] =
                    addModulo(target[index], shoupMultiply(factor, source[index], p), p);
            }
            break;
    }
}
