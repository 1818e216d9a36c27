/*
 * Parses the raw site-survey buffer: a 32-bit entry count, then variable-length entries, each
 * starting with a SurveyEntryHeader whose length field gives the step to the next entry.
 * ReadSurvey copies each entry into a SurveyNetwork along with its byte offset, and
 * WriteSurveyRssi uses that offset to patch the entry's signal strength in place. BSSID formatting
 * and frequency-to-channel conversion serve the panels.
 */
#include "src/mainwnd/survey_buffer.h"

#include <cstring>

#include "platform/text.h"
#include "src/device/records.h"

namespace kw {

namespace {
// memcpy reads possibly unaligned bytes in host byte order.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
}  // namespace

std::vector<SurveyNetwork> ReadSurvey(const uint8_t* buffer, size_t size) {
    std::vector<SurveyNetwork> networks;
    if (buffer == nullptr || size < kSurveyCountSize) return networks;
    uint32_t count = ReadU32(buffer);
    size_t offset = kSurveyCountSize;
    // Parsing stops at the first entry whose header doesn't fit, or whose length is shorter than
    // the header or runs past the buffer, so fewer networks than count may come back. A length of
    // at least the header size also guarantees the offset advances.
    for (uint32_t i = 0; i < count; ++i) {
        if (size - offset < sizeof(SurveyEntryHeader)) break;
        SurveyEntryHeader header;
        std::memcpy(&header, buffer + offset, sizeof header);
        if (header.length < sizeof(SurveyEntryHeader) || header.length > size - offset) break;

        SurveyNetwork network;
        network.offset = offset;
        std::memcpy(network.bssid.data(), header.bssid, 6);
        size_t ssidLength = std::min<size_t>(header.ssidLength, kSsidMaxLength);
        network.ssid.assign(reinterpret_cast<const char*>(header.ssid), ssidLength);
        network.privacy = header.privacy;
        network.rssi = header.rssi;
        network.networkTypeInUse = header.networkTypeInUse;
        network.frequencyKhz = header.frequencyKhz;
        network.infrastructureMode = header.infrastructureMode;
        size_t room = header.length - kSurveyElementsOffset;
        // The element bytes are the declared IE length minus the fixed fields, capped by the room
        // left in the entry.
        size_t declared = header.ieLength > kSurveyFixedFieldsSize ? header.ieLength - kSurveyFixedFieldsSize : 0;
        network.elements.assign(buffer + offset + kSurveyElementsOffset, declared < room ? declared : room);
        networks.push_back(std::move(network));
        offset += header.length;
    }
    return networks;
}

void WriteSurveyRssi(uint8_t* buffer, size_t size, size_t offset, int32_t rssi) {
    size_t at = offset + offsetof(SurveyEntryHeader, rssi);
    if (at + sizeof rssi <= size) std::memcpy(buffer + at, &rssi, sizeof rssi);
}

std::u16string FormatBssid(const uint8_t* b) {
    return FormatW("%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4], b[5]);
}

int ChannelOfFrequency(uint32_t f) {
    // For example, 2437000 kHz gives (2437 - 2412) / 5 + 1 = 6, 2484000 is channel 14, and 5180000
    // gives 36.
    if (f >= 2412000 && f <= 2484000) return f == 2484000 ? 14 : static_cast<int>((f / 1000 - 2412) / 5 + 1);
    if (f >= 4000000 && f < 5000000) return static_cast<int>((f / 1000 - 4000) / 5);
    if (f >= 5000000 && f < 6000000) return static_cast<int>((f / 1000 - 5000) / 5);
    return -1;
}

}  // namespace kw
