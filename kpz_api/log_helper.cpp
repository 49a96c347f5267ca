#include "kpz_api/log_helper.h"

namespace ZUC::Utils {

LogHelper::LogHelper() : m_ring(new char16_t[kCapacity]) {}

void LogHelper::append(const char16_t* text)
{
    if (text == nullptr) {
        return;
    }
    std::lock_guard lock(m_mutex);
    for (; *text; ++text) {
        m_ring[(m_first + m_size) % kCapacity] = *text;
        if (m_size < kCapacity) {
            ++m_size;
        } else {
            m_first = (m_first + 1) % kCapacity;
        }
    }
}

void LogHelper::take(char16_t* buffer)
{
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (; n < kTakeBuffer - 1 && m_size > 0; ++n) {
        buffer[n] = m_ring[m_first];
        m_first = (m_first + 1) % kCapacity;
        --m_size;
    }
    buffer[n] = 0;
}

} // namespace ZUC::Utils
