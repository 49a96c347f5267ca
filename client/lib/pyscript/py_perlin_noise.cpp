#include "pyscript/py_perlin_noise.h"

#include "cstdmf/perlin_noise.h"
#include "cstdmf/vector_math.h"
#include "pyscript/py_wrapper.h"

namespace {

// A float count stops growing at 2^24, so a larger octave count would never
// end. Past a few hundred octaves the sample point has doubled away to
// infinity (or stays at the origin), where the noise is 0: more octaves add
// nothing.
constexpr float kMaxOctaves = 1024.f;

PyObject* newNoise(PyTypeObject*, PyObject*, PyObject*)
{
    return new PyPerlinNoise;
}

PyMethodDef methods[] = {
    {"sumHarmonics2", Script::asCFunction(&Script::pyMethod<&PyPerlinNoise::sumHarmonics2, "sumHarmonics2">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

const PyFactoryMethodLink noiseLink("Math", "PerlinNoise", &PyPerlinNoise::s_type_);

} // namespace

PyTypeObject PyPerlinNoise::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyPerlinNoise", sizeof(PyPerlinNoise));
    type.tp_methods = methods;
    type.tp_new = &newNoise;
    return type;
}();

PyPerlinNoise::PyPerlinNoise() : PyObjectPlus(&s_type_)
{
    perlinNoiseInit();
}

float PyPerlinNoise::sumHarmonics2(const Vector2& pos, float persistence, float frequency, float octaves) const
{
    Vector2 point = pos * frequency;
    Vector2 step = normalise(pos) * frequency;
    float sum = 0.f;
    float amplitude = 1.f;
    if (octaves > 0.f) {
        float count = 0.f;
        do {
            sum += perlinNoise2(point) * amplitude;
            step = step * 2.f;
            point = point + step;
            count += 1.f;
            amplitude *= persistence;
        } while (count < octaves && count < kMaxOctaves);
    }
    return sum + 0.5f;
}
