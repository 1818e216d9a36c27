#include "sim/certificates.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/paths.h"
#include "platform/text.h"
#include "sim/call_log.h"
#include "src/device/dot1x.h"

namespace kw::sim {

namespace {

constexpr size_t kMaxFileBytes = 65536;
constexpr size_t kTextRoom = 256;  // UTF-16 units of a subject or issuer
constexpr size_t kRandomBytes = 1024;
constexpr char16_t kDefaultAuthority[] = u"CN=Simulated Root CA";
constexpr std::u16string_view kNotFound = u"Not Found";

constexpr char kCertificateBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kCertificateEnd[] = "-----END CERTIFICATE-----";
constexpr char kKeyBegin[] = "-----BEGIN ENCRYPTED PRIVATE KEY-----";
constexpr char kKeyEnd[] = "-----END ENCRYPTED PRIVATE KEY-----";
constexpr char kExportMark[] = "KWSIM EXPORT";

using Fields = std::map<std::string, std::string>;

std::u16string BoundedText(const char16_t* text, size_t room) {
    if (!text) return {};
    size_t length = 0;
    while (length < room && text[length]) ++length;
    return std::u16string(text, length);
}

void CopyText(const std::u16string& text, char16_t* out, size_t room) {
    size_t length = std::min(text.size(), room - 1);
    std::copy_n(text.begin(), length, out);
    out[length] = 0;
}

const WorldCertificate* FindCertificate(const SimState& sim, std::u16string_view subject, std::u16string_view issuer) {
    for (const WorldCertificate& c : sim.world.certificates) {
        if (c.subject == subject && c.issuer == issuer) return &c;
    }
    return nullptr;
}

std::string Sha1Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += Format("%02x", digest[i]);
    return hex;
}

// Certificates and keys: readable by the user alone, and never written through a planted link.
bool WriteFile(const std::string& name, const std::string& bytes) {
    int fd = OpenPrivateFile(name, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes);
    return ::close(fd) == 0 && ok;
}

// "Name: value" lines of one of our files, the marker line included as a field of its own.
std::optional<Fields> ReadFields(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    Fields fields;
    std::istringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto colon = line.find(": ");
        if (colon == std::string::npos) {
            fields[line] = "";
        } else {
            fields.emplace(line.substr(0, colon), line.substr(colon + 2));
        }
    }
    return fields;
}

std::string Block(const char* begin, const char* end, const std::string& body) {
    return std::string(begin) + "\n" + body + end + "\n";
}

std::string NameLines(std::u16string_view subject, std::u16string_view issuer) {
    return "Subject: " + ToUtf8(subject) + "\nIssuer: " + ToUtf8(issuer) + "\n";
}

bool WriteRandomFile() {
    std::string bytes(kRandomBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1) return false;
    return WriteFile(kRandomFile, bytes);
}

bool WriteAuthorityFile(std::u16string_view authority) {
    return WriteFile(kAuthorityFile, Block(kCertificateBegin, kCertificateEnd, NameLines(authority, authority)));
}

int ExportCertificate(const SimState& sim, std::u16string_view subject, std::u16string_view issuer) {
    const WorldCertificate* c = FindCertificate(sim, subject, issuer);
    if (!c || !c->exportable) return 1;
    return WriteFile(kExportFile, std::string(kExportMark) + "\n" + NameLines(subject, issuer)) ? 0 : 1;
}

int WriteClientFiles(const SimState& sim) {
    auto exported = ReadFields(kExportFile);
    if (!exported || !exported->count(kExportMark)) return 1;
    std::u16string subject = FromUtf8((*exported)["Subject"]);
    std::u16string issuer = FromUtf8((*exported)["Issuer"]);
    const WorldCertificate* c = FindCertificate(sim, subject, issuer);
    if (!c || !c->exportable) return 1;
    std::string names = NameLines(subject, issuer);
    bool written = WriteFile(kClientCertificateFile, Block(kCertificateBegin, kCertificateEnd, names)) &&
                   WriteFile(kClientKeyFile, Block(kKeyBegin, kKeyEnd,
                                                   names + "Password-SHA1: " + Sha1Hex(kPrivateKeyPassword) + "\n")) &&
                   WriteAuthorityFile(issuer) && WriteRandomFile();
    return written ? 0 : 1;
}

int ExportAuthority(const SimState& sim, std::u16string_view subject, std::u16string_view issuer) {
    std::u16string authority(kDefaultAuthority);
    if (const WorldCertificate* c = FindCertificate(sim, subject, issuer)) {
        authority = c->issuer;
    } else if (!Trim(issuer).empty() && issuer != kNotFound) {
        authority = issuer;
    }
    std::string body = std::string(kExportMark) + "\n" + NameLines(authority, authority);
    return WriteFile(kAuthorityExportFile, body) ? 0 : 1;
}

int WriteAuthorityFiles() {
    auto exported = ReadFields(kAuthorityExportFile);
    if (!exported || !exported->count(kExportMark)) return 1;
    return WriteAuthorityFile(FromUtf8((*exported)["Subject"])) && WriteRandomFile() ? 0 : 1;
}

}  // namespace

std::optional<std::string> TlsSecret(const SimState& sim, const std::string& certificateFile,
                                     const std::string& keyFile, const std::string& password) {
    auto certificate = ReadFields(certificateFile);
    auto key = ReadFields(keyFile);
    if (!certificate || !key || !certificate->count(kCertificateBegin) || !key->count(kKeyBegin)) return std::nullopt;
    if ((*certificate)["Subject"] != (*key)["Subject"] || (*certificate)["Issuer"] != (*key)["Issuer"]) {
        return std::nullopt;
    }
    if ((*key)["Password-SHA1"] != Sha1Hex(password)) return std::nullopt;
    const WorldCertificate* c =
        FindCertificate(sim, FromUtf8((*certificate)["Subject"]), FromUtf8((*certificate)["Issuer"]));
    if (!c || !c->exportable) return std::nullopt;
    return "TLS " + (*certificate)["Subject"] + " / " + (*certificate)["Issuer"];
}

}  // namespace kw::sim

using namespace kw::sim;

extern "C" {

int getMyCertList(CertListEntry* list) {
    LockedState sim;
    CallLine log("getMyCertList");
    if (!list || AnyRefuses(*sim, "getMyCertList")) return log.Result(list ? 0 : -1);
    int count = 0;
    for (const auto& c : sim->world.certificates) {
        if (count >= kw::kCertListCapacity) break;
        CopyText(c.subject, list[count].subject, std::size(list[count].subject));
        CopyText(c.issuer, list[count].issuer, std::size(list[count].issuer));
        ++count;
    }
    return log.Result(count);
}

int getMyCertSubjectAltName(const char16_t* subject, const char16_t* issuer, char16_t* out) {
    LockedState sim;
    CallLine log("getMyCertSubjectAltName");
    log.Text16(subject, kTextRoom).Text16(issuer, kTextRoom);
    if (!out) return log.Result(-1);
    out[0] = 0;
    const auto* c = FindCertificate(*sim, BoundedText(subject, kTextRoom), BoundedText(issuer, kTextRoom));
    if (!c || AnyRefuses(*sim, "getMyCertSubjectAltName")) return log.Result(-1);
    CopyText(c->subjectAltName, out, kw::kSubjectAltNameRoom);
    return log.Result(0);
}

int genMyCertFile(const char16_t* subject, const char16_t* issuer) {
    LockedState sim;
    CallLine log("genMyCertFile");
    log.Text16(subject, kTextRoom).Text16(issuer, kTextRoom);
    if (AnyRefuses(*sim, "genMyCertFile")) return log.Result(1);
    return log.Result(ExportCertificate(*sim, BoundedText(subject, kTextRoom), BoundedText(issuer, kTextRoom)));
}

int genMySSLFile(void) {
    LockedState sim;
    CallLine log("genMySSLFile");
    if (AnyRefuses(*sim, "genMySSLFile")) return log.Result(1);
    return log.Result(WriteClientFiles(*sim));
}

int genROOTCertFile(const char16_t* subject, const char16_t* issuer) {
    LockedState sim;
    CallLine log("genROOTCertFile");
    log.Text16(subject, kTextRoom).Text16(issuer, kTextRoom);
    if (AnyRefuses(*sim, "genROOTCertFile")) return log.Result(1);
    return log.Result(ExportAuthority(*sim, BoundedText(subject, kTextRoom), BoundedText(issuer, kTextRoom)));
}

int genROOTSSLFile(void) {
    LockedState sim;
    CallLine log("genROOTSSLFile");
    if (AnyRefuses(*sim, "genROOTSSLFile")) return log.Result(1);
    return log.Result(WriteAuthorityFiles());
}

}  // extern "C"
