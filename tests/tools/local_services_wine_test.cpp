// The local services as the product reaches them: through its own HTTP
// client, with the prefix's Internet Settings naming them as the proxy.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "base/text_codec.h"
#include "support/local_services.h"
#include "io/http_client.h"
#include "support/files.h"

namespace {

using test_support::PathExists;
using test_support::ReadBytes;

const wchar_t kDeliveryCredential[] = L"ZGVwb3Q6VnRzLTIwMjY";
const wchar_t kStatusCredential[] = L"bm90aWZ5LWNoZWNrOnZ0cy1sb2NhbC0yMDI2";

const char kData[] =
    "[group varnel-demo]\n"
    "version=5.2.0\n"
    "[group 配信/テスト]\n"
    "version=6.0.0\n"
    "[group cut-short]\n"
    "version=5.2.0\n"
    "cut=12\n"
    "[installer 6.0.0]\n"
    "cut=100\n"
    "[box VT0002]\n"
    "password=a&b #1=2\n"
    "[box 加工-03]\n"
    "password=パス ワード\n"
    "error=送信BOXは停止中です\n";

std::string Text(const CBinary& body) {
  return std::string(reinterpret_cast<const char*>(body.GetData()),
                     static_cast<size_t>(body.GetLength()));
}

// Code page 932 bytes, as the product reads them, to UTF-8 for comparing.
std::string Cp932ToUtf8(const std::string& bytes) {
  return codec::Encode(codec::Decode(bytes, codec::CodePage::kThreadAnsi), codec::CodePage::kUtf8);
}

class LocalServicesThroughProxy : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(services_.ok()) << services_.problem();
    proxy_ = std::make_unique<test_support::ProxyScope>(services_.port());
    ASSERT_TRUE(proxy_->ok());
    ASSERT_TRUE(services_.WriteData(kData));
    mark_ = services_.RequestCount();
  }

  // The requests that reached the services during this test.
  std::vector<test_support::ServiceRequest> Sent() const { return services_.RequestsSince(mark_); }

  test_support::LocalServices services_;
  std::unique_ptr<test_support::ProxyScope> proxy_;
  size_t mark_ = 0;
};

TEST_F(LocalServicesThroughProxy, DescriptorOfAKnownGroupArrivesThroughTheProxy) {
  CBinary body;
  ASSERT_TRUE(HttpGetToBuffer(L"http://delivery.varnel.example/depotron/version/varnel-demo.ini",
                              kDeliveryCredential, body));
  std::string text = Text(body);
  EXPECT_NE(text.find("\r\n[License]\r\n0=5.2.0\r\n"), std::string::npos) << text;

  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].status, 200);
  // WinINet talks to a proxy in the absolute form.
  EXPECT_EQ(sent[0].url.rfind("http://delivery.varnel.example", 0), 0u) << sent[0].url;
  EXPECT_EQ(sent[0].path, "/depotron/version/varnel-demo.ini");
  EXPECT_EQ(sent[0].authorization, "Basic ZGVwb3Q6VnRzLTIwMjY");
}

TEST_F(LocalServicesThroughProxy, RefusalsOfTheDeliveryServerAreFailures) {
  CBinary body;
  EXPECT_FALSE(HttpGetToBuffer(L"http://delivery.varnel.example/depotron/version/no-such-group.ini",
                               kDeliveryCredential, body));
  EXPECT_FALSE(HttpGetToBuffer(L"http://delivery.varnel.example/depotron/version/varnel-demo.ini",
                               kStatusCredential, body));
  EXPECT_FALSE(HttpGetToBuffer(L"http://delivery.varnel.example/depotron/version/varnel-demo.ini",
                               L"", body));
  EXPECT_EQ(body.GetLength(), 0);

  auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].status, 404);
  EXPECT_EQ(sent[1].status, 401);
  EXPECT_EQ(sent[1].authorization, "Basic bm90aWZ5LWNoZWNrOnZ0cy1sb2NhbC0yMDI2");
  EXPECT_EQ(sent[2].status, 401);
  // An empty credential leaves "Basic " on the wire; the services see header
  // values without their trailing blanks.
  EXPECT_EQ(sent[2].authorization, "Basic");
}

TEST_F(LocalServicesThroughProxy, PercentEncodedGroupIsDecoded) {
  CBinary body;
  // "配信/テスト" as UTF-8, every byte and the slash encoded.
  ASSERT_TRUE(HttpGetToBuffer(
      L"http://delivery.varnel.example/depotron/version/"
      L"%E9%85%8D%E4%BF%A1%2F%E3%83%86%E3%82%B9%E3%83%88.ini",
      kDeliveryCredential, body));
  EXPECT_NE(Text(body).find("0=6.0.0\r\n"), std::string::npos);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/depotron/version/配信/テスト.ini");
}

TEST_F(LocalServicesThroughProxy, StatusCheckDecodesTheQuery) {
  CBinary complete;
  ASSERT_TRUE(HttpGetToBuffer(
      L"http://status.varnel.example/kakonotify_send/setup_check.cgi?userid=VT0002&password=a%26b%20%231%3D2",
      kStatusCredential, complete));
  EXPECT_EQ(Text(complete), "##COMPLETE##");

  CBinary japanese;
  ASSERT_TRUE(HttpGetToBuffer(
      L"http://status.varnel.example/kakonotify_send/setup_check.cgi?"
      L"userid=%E5%8A%A0%E5%B7%A5-03&password=%E3%83%91%E3%82%B9%20%E3%83%AF%E3%83%BC%E3%83%89",
      kStatusCredential, japanese));
  EXPECT_EQ(Text(japanese), "##COMPLETE##");

  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Param("userid"), "VT0002");
  EXPECT_EQ(sent[0].Param("password"), "a&b #1=2");
  EXPECT_EQ(sent[1].Param("userid"), "加工-03");
  EXPECT_EQ(sent[1].Param("password"), "パス ワード");
}

TEST_F(LocalServicesThroughProxy, RefusedBoxAnswersAnErrorInShiftJis) {
  CBinary wrongPassword, ownError, wrongCredential;
  ASSERT_TRUE(HttpGetToBuffer(
      L"http://status.varnel.example/kakonotify_send/setup_check.cgi?userid=VT0002&password=a",
      kStatusCredential, wrongPassword));
  ASSERT_TRUE(HttpGetToBuffer(
      L"http://status.varnel.example/kakonotify_send/setup_check.cgi?userid=%E5%8A%A0%E5%B7%A5-03&password=",
      kStatusCredential, ownError));
  EXPECT_FALSE(HttpGetToBuffer(
      L"http://status.varnel.example/kakonotify_send/setup_check.cgi?userid=VT0002&password=a%26b%20%231%3D2",
      kDeliveryCredential, wrongCredential));

  std::string refused = Cp932ToUtf8(Text(wrongPassword));
  EXPECT_NE(refused.find("##ERROR## パスワードが違います<"), std::string::npos) << refused;
  EXPECT_NE(refused.find("##ERROR##"), 0u) << "a refusal must not begin with the marker";
  std::string own = Cp932ToUtf8(Text(ownError));
  EXPECT_NE(own.find("##ERROR## 送信BOXは停止中です<"), std::string::npos) << own;
  EXPECT_EQ(wrongCredential.GetLength(), 0);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].status, 401);
}

TEST_F(LocalServicesThroughProxy, InstallerPackageDownloadsWhole) {
  test_support::ScratchFolder folder(L"vts-services");
  std::wstring target = folder / L"VarnelDepotron.msi";
  ::DeleteFileW(target.c_str());
  ASSERT_TRUE(HttpDownloadToFile(
      L"http://delivery.varnel.example/depotron/installer/Depotron/5.2.0/VarnelDepotron.msi",
      kDeliveryCredential, target));
  std::string package = ReadBytes(target);
  // A Windows Installer package is an OLE compound file.
  ASSERT_GE(package.size(), 8u);
  EXPECT_EQ(package.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  ::DeleteFileW(target.c_str());

  // A version nobody receives has no package; a cut download leaves no file.
  EXPECT_FALSE(HttpDownloadToFile(
      L"http://delivery.varnel.example/depotron/installer/Depotron/9.9.9/VarnelDepotron.msi",
      kDeliveryCredential, target));
  EXPECT_FALSE(HttpDownloadToFile(
      L"http://delivery.varnel.example/depotron/installer/Depotron/6.0.0/VarnelDepotron.msi",
      kDeliveryCredential, target));
  EXPECT_FALSE(PathExists(target));
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].status, 404);
  EXPECT_EQ(sent[2].status, 200);
}

TEST_F(LocalServicesThroughProxy, CutDescriptorIsAFailure) {
  CBinary body;
  EXPECT_FALSE(HttpGetToBuffer(L"http://delivery.varnel.example/depotron/version/cut-short.ini",
                               kDeliveryCredential, body));
  EXPECT_LE(body.GetLength(), 12);
}

TEST_F(LocalServicesThroughProxy, NothingReachesTheServicesWithoutTheProxy) {
  proxy_.reset();
  CBinary body;
  EXPECT_FALSE(HttpGetToBuffer(L"http://delivery.varnel.example/depotron/version/varnel-demo.ini",
                               kDeliveryCredential, body));
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
