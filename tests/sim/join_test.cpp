// Joining networks by the driver's settings, and the supplicant paths that open the link.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/clock.h"
#include "tests/sim/sim_support.h"

namespace simtest {
namespace {

const char kWorld[] = R"(
[Adapter1]
DeviceName=\DEVICE\KWTEST1
InstanceKey=0007
MAC=02 00 00 00 00 AA

[Network1]
SSID=OpenNet
BSSID=02 10 00 00 00 01
Frequency=2412000
Security=open
[Network2]
SSID=WepNet
BSSID=02 10 00 00 00 02
Security=wep
WEPKey=11 22 33 44 55
[Network3]
SSID=WpaNet
BSSID=02 10 00 00 00 03
Security=wpa-psk
Cipher=tkip
Passphrase=password1
[Network4]
SSID=Wpa2Net
BSSID=02 10 00 00 00 04
Security=wpa2-psk
Cipher=ccmp
Passphrase=password2
[Network5]
SSID=MixNet
BSSID=02 10 00 00 00 05
Security=wpa-wpa2-psk
Cipher=ccmp
Passphrase=password3
[Network6]
SSID=EapNet
BSSID=02 10 00 00 00 06
Security=wpa2-eap
Cipher=ccmp
User=alice
Password=secret1
[Network7]
SSID=AdHoc
BSSID=02 10 00 00 00 07
Mode=adhoc
Security=open
[Network8]
SSID=Dot1x
BSSID=02 10 00 00 00 08
Security=8021x-wep
User=bob
Password=secret2
[Network9]
SSID=NoneNet
BSSID=02 10 00 00 00 09
Mode=adhoc
Security=wpa-none
Cipher=tkip
Passphrase=password4
[Network10]
SSID=WpaEap
BSSID=02 10 00 00 00 0A
Security=wpa-eap
Cipher=tkip
User=carol
Password=secret3

[Certificate1]
Subject=Alice Example
Issuer=Test Root
SubjectAltName=alice@example.test
[Certificate2]
Subject=Bob Example
Issuer=Test Root
Exportable=0
)";

const uint8_t kWepKey[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t kOtherWepKey[5] = {0x11, 0x22, 0x33, 0x44, 0x56};

class SimJoinTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        Load(kWorld);
        ASSERT_TRUE(Open("\\DEVICE\\KWTEST1"));
    }

    void Configure(int networkType, int auth, int wep) {
        ASSERT_EQ(SetWL_NetworkType(&g_ctx, networkType), 0);
        ASSERT_EQ(SetWL_AuthenticationMode(&g_ctx, auth), 0);
        ASSERT_EQ(SetWL_WEPStatus(&g_ctx, wep), 0);
    }

    std::string JoinedSsid() {
        uint8_t ssid[32] = {};
        int length = QueryWL_SSID(&g_ctx, ssid);
        return length < 0 ? std::string() : std::string(reinterpret_cast<char*>(ssid), static_cast<size_t>(length));
    }

    bool Connected() { return QueryWL_ConnectState(&g_ctx) == 0; }
};

TEST_F(SimJoinTest, SettingsDecideWhichNetworkJoins) {
    struct Case {
        const char* ssid;
        int networkType, auth, wep;
        const uint8_t* defaultKey;
        bool joins;
    };
    const Case cases[] = {
        {"OpenNet", 1, 0, 1, nullptr, true},  {"OpenNet", 1, 2, 1, nullptr, true},
        {"OpenNet", 1, 0, 0, nullptr, false},  // WEP on against an open network
        {"OpenNet", 0, 0, 1, nullptr, false},  // ad hoc settings against an access point
        {"WepNet", 1, 1, 0, kWepKey, true},   {"WepNet", 1, 2, 0, kOtherWepKey, false},
        {"WepNet", 1, 0, 1, kWepKey, false},  {"WpaNet", 1, 4, 4, nullptr, true},
        {"WpaNet", 1, 4, 6, nullptr, false},  // the network has no CCMP
        {"WpaNet", 1, 7, 4, nullptr, false},  {"Wpa2Net", 1, 7, 6, nullptr, true},
        {"Wpa2Net", 1, 4, 6, nullptr, false}, {"MixNet", 1, 4, 6, nullptr, true},
        {"MixNet", 1, 7, 6, nullptr, true},   {"EapNet", 1, 6, 6, nullptr, true},
        {"EapNet", 1, 7, 6, nullptr, false},  {"WpaEap", 1, 3, 4, nullptr, true},
        {"AdHoc", 0, 0, 1, nullptr, true},    {"AdHoc", 1, 0, 1, nullptr, false},
        {"NoneNet", 0, 5, 4, nullptr, true},  {"NoneNet", 1, 5, 4, nullptr, false},
        {"Dot1x", 1, 0, 0, nullptr, true},    {"Elsewhere", 1, 0, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ssid) + " type " + std::to_string(c.networkType) + " auth " +
                     std::to_string(c.auth) + " wep " + std::to_string(c.wep));
        Configure(c.networkType, c.auth, c.wep);
        if (c.defaultKey) {
            ASSERT_EQ(SetWL_WriteKey(&g_ctx, 0, 0, 1, c.defaultKey), 0);
        }
        ASSERT_EQ(JoinSsid(c.ssid), 0);
        EXPECT_EQ(Connected(), c.joins);
        if (c.joins) {
            EXPECT_EQ(JoinedSsid(), c.ssid);
        }
    }
}

TEST_F(SimJoinTest, EmptySsidJoinsTheFirstOpenNetworkAndRandomOneLeaves) {
    Configure(1, 2, 1);
    ASSERT_EQ(JoinSsid(""), 0);
    EXPECT_TRUE(Connected());
    EXPECT_EQ(JoinedSsid(), "OpenNet");
    EXPECT_EQ(QueryWL_Channel(&g_ctx), 1);
    uint8_t bssid[6] = {};
    ASSERT_EQ(QueryWL_BSSID(&g_ctx, bssid), 0);
    EXPECT_EQ(bssid[5], 0x01);

    uint8_t random[32];
    for (int i = 0; i < 32; ++i) random[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_EQ(SetWL_SSID(&g_ctx, random, 32), 0);
    EXPECT_FALSE(Connected());
    EXPECT_EQ(QueryWL_BSSID(&g_ctx, bssid), -1);
    EXPECT_EQ(QueryWL_RSSI(&g_ctx), -1);
}

TEST_F(SimJoinTest, OpenLinkReportsSignalSpeedAndGrowingCounters) {
    Configure(1, 0, 1);
    ASSERT_EQ(JoinSsid("OpenNet"), 0);
    EXPECT_EQ(QueryWL_RSSI(&g_ctx), -60);
    EXPECT_EQ(QueryWL_CommQuality(&g_ctx), 80);
    EXPECT_EQ(QueryWL_CurrentLinkSpeed(&g_ctx), 54000);
    const uint8_t only11[16] = {0x02, 0x04, 0x0B, 0x16};
    ASSERT_EQ(SetWL_DesiredRate(&g_ctx, only11), 0);
    EXPECT_EQ(QueryWL_CurrentLinkSpeed(&g_ctx), 11000);

    uint32_t before = TxFrames();
    kw::clock::Advance(3000);
    uint32_t after = TxFrames();
    EXPECT_GT(after, before);
    ASSERT_EQ(JoinSsid("Elsewhere"), 0);
    kw::clock::Advance(3000);
    EXPECT_EQ(TxFrames(), after + 0) << "counters stand still without a link";
}

// Installs the key with one bit of its material flipped, as a callback copying from the wrong
// place would.
void InstallDamagedKey(const uint8_t* counter, const uint8_t* key, int length, int index, int kind) {
    Bytes damaged(key, key + length);
    damaged[0] ^= 0x01;
    InstallKey(counter, damaged.data(), length, index, kind);
}

struct PskCase {
    const char* ssid;
    const char* passphrase;
    int networkType, auth, wep, pairwiseCode, groupCode;
    KeyInstallCallback keys;
    bool passes;
};

TEST_F(SimJoinTest, PreSharedKeyLinkPassesDataOnlyWithTheNetworksKey) {
    const PskCase cases[] = {
        {"Wpa2Net", "password2", 1, 7, 6, kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, true},
        {"Wpa2Net", "password", 1, 7, 6, kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, false},
        {"Wpa2Net", "password2", 1, 7, 6, kw::kCipherCcmp, kw::kCipherCcmp, InstallDamagedKey, false},
        {"WpaNet", "password1", 1, 4, 4, kw::kCipherTkip, kw::kCipherTkip, InstallKey, true},
        {"WpaNet", "password1", 1, 4, 4, kw::kCipherCcmp, kw::kCipherTkip, InstallKey, false},  // wrong key length
        {"MixNet", "password3", 1, 4, 6, kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, true},
        {"NoneNet", "password4", 0, 5, 4, kw::kCipherTkip, kw::kCipherTkip, InstallKey, true},
    };
    for (const PskCase& c : cases) {
        SCOPED_TRACE(std::string(c.ssid) + " / " + c.passphrase);
        Configure(c.networkType, c.auth, c.wep);
        ASSERT_EQ(JoinSsid(c.ssid), 0);
        ASSERT_TRUE(Connected()) << "associated before the keys";
        uint32_t before = TxFrames();
        auto pmk = PskOf(c.passphrase, c.ssid);
        KeyNegotiationBlock block = MakeBlock(pmk.data(), c.pairwiseCode, c.groupCode, c.keys, CopyOwnElement);
        Negotiate(block);
        kw::clock::Advance(6000);  // past the access point's deadline for keys
        EXPECT_EQ(Connected(), c.passes) << "the access point drops a link without keys";
        EXPECT_EQ(TxFrames() > before, c.passes);
    }
}

TEST_F(SimJoinTest, WrongPassphraseLinkDropsAfterAFewSeconds) {
    Configure(1, 7, 6);
    ASSERT_EQ(JoinSsid("Wpa2Net"), 0);
    auto pmk = PskOf("not the one", "Wpa2Net");
    KeyNegotiationBlock block = MakeBlock(pmk.data(), kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, CopyOwnElement);
    Negotiate(block);
    EXPECT_FALSE(LogHasPrefix("WriteOid(0xFF12FF1D")) << "no key is installed";
    kw::clock::Advance(1000);
    EXPECT_TRUE(Connected());
    kw::clock::Advance(5000);
    EXPECT_FALSE(Connected());
}

TEST_F(SimJoinTest, KeysInstalledByTheCallbacksAreLoggedAsAddKeyRequests) {
    Configure(1, 7, 6);
    ASSERT_EQ(JoinSsid("Wpa2Net"), 0);
    auto pmk = PskOf("password2", "Wpa2Net");
    KeyNegotiationBlock block = MakeBlock(pmk.data(), kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, CopyOwnElement);
    kw::sim::ClearCallLog();
    Negotiate(block);
    int addKeys = 0;
    for (const auto& line : kw::sim::CallLog()) {
        // 16-byte keys: 55-byte requests.
        bool addKey = line.rfind("WriteOid(0xFF12FF1D, [37 00 00 00", 0) == 0;
        if (addKey && line.find("], 55) = 0") != std::string::npos) ++addKeys;
    }
    EXPECT_EQ(addKeys, 2);
    EXPECT_TRUE(LogHasPrefix("ReadOid(0x0D01011F, 1000) = 0"));
}

// The program's shape: an authentication worker negotiates (its callbacks call back into the
// driver) while the user-interface thread keeps polling the link.
TEST_F(SimJoinTest, WorkerThreadNegotiatesWhileTheInterfacePolls) {
    Configure(1, 7, 6);
    ASSERT_EQ(JoinSsid("Wpa2Net"), 0);
    auto pmk = PskOf("password2", "Wpa2Net");
    KeyNegotiationBlock block = MakeBlock(pmk.data(), kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, CopyOwnElement);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        do_key_negotiation_init(&g_ctx, &block);
        while (!stop && QueryWL_ConnectState(&g_ctx) == 0) do_key_negotiation_run(&block);
    });
    for (int i = 0; i < 100000 && TxFrames() == 0; ++i) {
        QueryWL_ConnectState(&g_ctx);
        std::this_thread::yield();
    }
    stop = true;
    worker.join();
    EXPECT_GT(TxFrames(), 0u);
    EXPECT_TRUE(Connected());
}

TEST_F(SimJoinTest, ElementThatDiffersFromTheAssociationStopsTheNegotiation) {
    Configure(1, 7, 6);
    ASSERT_EQ(JoinSsid("Wpa2Net"), 0);
    auto pmk = PskOf("password2", "Wpa2Net");
    ElementCallback wrongElement = [](int, uint8_t* out) {
        const uint8_t element[] = {48, 2, 1, 0};
        std::memcpy(out, element, sizeof(element));
    };
    KeyNegotiationBlock block = MakeBlock(pmk.data(), kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, wrongElement);
    Negotiate(block);
    kw::clock::Advance(6000);
    EXPECT_FALSE(Connected());
}

Dot1xConfig PasswordConfig(const char* method, const char* outer, const char* inner, const char* password) {
    Dot1xConfig config{};
    std::strcpy(config.identity, outer);
    std::strcpy(config.password, password);
    std::strcpy(config.caFile, "caroot.pem");
    std::strcpy(config.methodFamily, "EAP");
    std::strcpy(config.eapMethod, method);
    config.number = 1398;
    std::strcpy(config.randFile, ".rand");
    std::strcpy(config.phase2Method, "MS-CHAPv2");
    std::strcpy(config.innerIdentity, inner);
    return config;
}

// do_eapol_run until success or the worker's limit; the derived key when it succeeded.
std::optional<std::array<uint8_t, 128>> Authenticate(const Dot1xConfig& config, int runs = 10) {
    uint8_t own[6] = {};
    uint8_t bssid[6] = {};
    GetNICAdapterMAC(&g_ctx, own);
    QueryWL_BSSID(&g_ctx, bssid);
    EXPECT_EQ(do_eapol_init(&g_ctx, 0, own, bssid, &config), 0);
    bool ok = false;
    for (int i = 0; i < runs && !ok; ++i) ok = do_eapol_run() != 0;
    do_eapol_halt();
    if (!ok) return std::nullopt;
    std::array<uint8_t, 128> key{};
    Get_EAP_Derived_Key(key.data());
    return key;
}

TEST_F(SimJoinTest, EapSucceedsOnlyWithTheAccountsCredentials) {
    struct Case {
        const char* method;
        const char* outer;
        const char* inner;
        const char* password;
        bool succeeds;
    };
    const Case cases[] = {
        {"PEAP", "alice", "alice", "secret1", true},  {"TTLS", "anonymous", "alice", "secret1", true},
        {"PEAP", "alice", "alice", "secret2", false}, {"PEAP", "mallory", "mallory", "secret1", false},
        {"MD5", "alice", "alice", "secret1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.inner + " " + c.password);
        Configure(1, 6, 6);
        ASSERT_EQ(JoinSsid("EapNet"), 0);
        auto key = Authenticate(PasswordConfig(c.method, c.outer, c.inner, c.password));
        ASSERT_EQ(key.has_value(), c.succeeds);
        if (!key) continue;
        KeyNegotiationBlock block =
            MakeBlock(key->data(), kw::kCipherCcmp, kw::kCipherCcmp, InstallKey, CopyOwnElement);
        std::memcpy(block.derivedKey, key->data(), 128);
        Negotiate(block);
        kw::clock::Advance(6000);
        EXPECT_TRUE(Connected());
    }
}

TEST_F(SimJoinTest, EapOnANetworkWithoutAnAccountNeverSucceeds) {
    Configure(1, 0, 1);
    ASSERT_EQ(JoinSsid("OpenNet"), 0);
    EXPECT_FALSE(Authenticate(PasswordConfig("PEAP", "alice", "alice", "secret1")));
    std::array<uint8_t, 128> key;
    key.fill(0xEE);
    Get_EAP_Derived_Key(key.data());
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(SimJoinTest, DynamicWepKeysOpenAnEightOTwoOneXLink) {
    Configure(1, 0, 0);
    ASSERT_EQ(JoinSsid("Dot1x"), 0);
    auto key = Authenticate(PasswordConfig("PEAP", "bob", "bob", "secret2"));
    ASSERT_TRUE(key);
    KeyNegotiationBlock block = MakeBlock(key->data(), 0, 0, InstallWepKey, nullptr);
    Negotiate(block);
    EXPECT_TRUE(LogHasPrefix("WriteOid(0xFF12FF13, [1C 00 00 00 00 00 00 80 0D 00 00 00"));
    kw::clock::Advance(6000);
    EXPECT_TRUE(Connected());
    EXPECT_GT(TxFrames(), 0u);
}

// Runs a test body in a fresh current directory, as the launcher makes the program's folder current.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

Dot1xConfig TlsConfig() {
    Dot1xConfig config = PasswordConfig("TLS", "alice@example.test", "", "Wexlu");
    std::strcpy(config.clientCertFile, "Talvo.pem");
    std::strcpy(config.privateKeyFile, "Talvo_key.pem");
    config.phase2Method[0] = 0;
    return config;
}

TEST_F(SimJoinTest, TlsSucceedsWithGeneratedFilesOfAnExportableCertificate) {
    kwtest::TempDir folder;
    CurrentDirectory here(folder.path());
    Configure(1, 6, 6);
    ASSERT_EQ(JoinSsid("EapNet"), 0);
    EXPECT_FALSE(Authenticate(TlsConfig())) << "no certificate files yet";

    ASSERT_EQ(genMyCertFile(u"Alice Example", u"Test Root"), 0);
    ASSERT_EQ(genMySSLFile(), 0);
    ASSERT_EQ(genROOTCertFile(u"Alice Example", u"Test Root"), 0);
    // They hold key material: only the user may read them, whatever the umask.
    for (const char* file : {"Talvo.pfx", "Talvo.pem", "Talvo_key.pem", "caroot.pem", "caroot.cer", ".rand"}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.File(file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    ASSERT_EQ(JoinSsid("EapNet"), 0);
    EXPECT_TRUE(Authenticate(TlsConfig()));

    Dot1xConfig wrongPassword = TlsConfig();
    std::strcpy(wrongPassword.password, "guess");
    ASSERT_EQ(JoinSsid("EapNet"), 0);
    EXPECT_FALSE(Authenticate(wrongPassword));
}

TEST_F(SimJoinTest, NonExportableCertificateGivesNoFilesAndNoTls) {
    kwtest::TempDir folder;
    CurrentDirectory here(folder.path());
    EXPECT_NE(genMyCertFile(u"Bob Example", u"Test Root"), 0);
    EXPECT_NE(genMyCertFile(u"Nobody", u"Test Root"), 0);
    EXPECT_NE(genMySSLFile(), 0);
    // A hand-made file pair naming the certificate does not stand in for an export.
    folder.Write("Talvo.pem", "-----BEGIN CERTIFICATE-----\nSubject: Bob Example\nIssuer: Test Root\n");
    folder.Write("Talvo_key.pem", "-----BEGIN ENCRYPTED PRIVATE KEY-----\nSubject: Bob Example\nIssuer: Test Root\n");
    Configure(1, 6, 6);
    ASSERT_EQ(JoinSsid("EapNet"), 0);
    EXPECT_FALSE(Authenticate(TlsConfig()));
}

// A file the disk has no room for: the open succeeds, the bytes never land.
TEST_F(SimJoinTest, CertificateFilesThatCannotBeWrittenReportFailure) {
    kwtest::TempDir folder;
    CurrentDirectory here(folder.path());
    std::filesystem::create_symlink("/dev/full", folder.File("Talvo.pfx"));
    EXPECT_NE(genMyCertFile(u"Alice Example", u"Test Root"), 0);
    std::filesystem::remove(folder.File("Talvo.pfx"));
    ASSERT_EQ(genMyCertFile(u"Alice Example", u"Test Root"), 0);
    std::filesystem::create_symlink("/dev/full", folder.File("Talvo_key.pem"));
    EXPECT_NE(genMySSLFile(), 0);
    std::filesystem::create_symlink("/dev/full", folder.File("caroot.cer"));
    EXPECT_NE(genROOTCertFile(u"Alice Example", u"Test Root"), 0);
}

TEST_F(SimJoinTest, CertificateListAndSubjectAlternativeName) {
    std::vector<CertListEntry> list(kw::kCertListCapacity);
    ASSERT_EQ(getMyCertList(list.data()), 2);
    EXPECT_EQ(std::u16string(list[0].subject), u"Alice Example");
    EXPECT_EQ(std::u16string(list[1].issuer), u"Test Root");
    char16_t name[kw::kSubjectAltNameRoom];
    ASSERT_EQ(getMyCertSubjectAltName(list[0].subject, list[0].issuer, name), 0);
    EXPECT_EQ(std::u16string(name), u"alice@example.test");
    EXPECT_EQ(getMyCertSubjectAltName(u"Nobody", u"Test Root", name), -1);
    EXPECT_EQ(name[0], u'\0');
}

TEST_F(SimJoinTest, AuthorityFilesAreWrittenEvenWithoutAStoredCertificate) {
    kwtest::TempDir folder;
    CurrentDirectory here(folder.path());
    ASSERT_EQ(genROOTCertFile(u"Not Found", u"Not Found"), 0);
    ASSERT_EQ(genROOTSSLFile(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.File("caroot.pem")));
    std::filesystem::remove(folder.File("caroot.cer"));
    EXPECT_NE(genROOTSSLFile(), 0);
}

}  // namespace
}  // namespace simtest
