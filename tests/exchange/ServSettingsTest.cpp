/*
 * Tests loading and saving the service settings file through the shared ServiceSettings() object.
 * LoadServiceSettings reads keys from the [RDService] section into that object, and
 * SaveServiceSettings writes the object back into a file. Each test holds a TServiceSettingsScope,
 * given starting settings where the test needs them, and works on files in a TTempFolder. Texts go
 * through windows-1251 with Win1251Encode and Win1251Decode, so Cyrillic values must survive both
 * directions.
 */
#include <gtest/gtest.h>

#include "ExchangeTestSupport.h"
#include "TestSupport.h"
#include "exchange/uServManager.h"
#include "platform/uCodec.h"

TEST(ServiceSettingsFile, MissingFileAndKeysGiveDefaults) {
  // The scope starts from settings that are not the defaults, so equality with TServiceSettings()
  // after the load shows every field was replaced rather than left as it was.
  TServiceSettingsScope scope({"elsewhere", 1, 2, "p", 3, "u", "w", false, {}});
  TTempFolder temp;
  LoadServiceSettings(temp.File("TALVSrv.ini"));
  EXPECT_EQ(ServiceSettings(), TServiceSettings());
  EXPECT_EQ(ServiceSettings().ServicePort, 80);
  EXPECT_EQ(ServiceSettings().ServiceTimeOut, 500);
  EXPECT_EQ(ServiceSettings().ProxyPort, 80);

  // Only Port is present, so every other field falls back to its default: the expected value is a
  // default TServiceSettings with ServicePort 8091.
  WriteFileBytes(temp.File("TALVSrv.ini"), "[RDService]\r\nPort=8091\r\n");
  LoadServiceSettings(temp.File("TALVSrv.ini"));
  TServiceSettings expected;
  expected.ServicePort = 8091;
  EXPECT_EQ(ServiceSettings(), expected);
}

TEST(ServiceSettingsFile, ReadsEveryKey) {
  TServiceSettingsScope scope;
  TTempFolder temp;
  // Addr=wrong sits under another section and must be ignored, because only keys under [RDService]
  // count; the user and password are Cyrillic and must come back as the same QStrings after
  // windows-1251 decoding.
  WriteFileBytes(
      temp.File("TALVSrv.ini"),
      Win1251Encode("[Other]\r\nAddr=wrong\r\n[RDService]\r\nAddr=svc.example\r\nPort=8080\r\nTimeOut=2000\r\n"
                    "Proxy=gate\r\nProxyPort=3128\r\nProxyUser=Иванов\r\nProxyPassword=пароль\r\n"));
  LoadServiceSettings(temp.File("TALVSrv.ini"));
  EXPECT_EQ(ServiceSettings(),
            TServiceSettings({"svc.example", 8080, 2000, "gate", 3128, "Иванов", "пароль", false, {}}));
}

TEST(ServiceSettingsFile, IntegersThatAreNotIntegersReadAsDefaults) {
  TServiceSettingsScope scope;
  TTempFolder temp;
  const struct {
    const char* text;
    int port;
  } cases[] = {{"abc", 80}, {"", 80}, {"12x", 80}, {"1.5", 80}, {"443", 443}, {"-1", -1}};
  for (const auto& c : cases) {
    // These lines end in a bare "\n" instead of "\r\n", so both line endings must be read.
    WriteFileBytes(temp.File("TALVSrv.ini"), QByteArray("[RDService]\nPort=") + c.text + "\nTimeOut=" + c.text + "\n");
    LoadServiceSettings(temp.File("TALVSrv.ini"));
    EXPECT_EQ(ServiceSettings().ServicePort, c.port) << c.text;
    EXPECT_EQ(ServiceSettings().ServiceTimeOut, c.port == 80 ? 500 : c.port) << c.text;
  }
}

TEST(ServiceSettingsFile, SavesInTableOrderAndKeepsTheRest) {
  // Proxy is empty here, so the saved file must hold "Proxy=" with nothing after it.
  TServiceSettingsScope scope({"svc.example", 8080, 1500, "", 3128, "Петров", "секрет", false, {}});
  TTempFolder temp;
  const QString file = temp.File("TALVSrv.ini");
  // The existing file has other sections, an unknown key Comment in the service section, and old
  // values in a different key order; saving must keep the unknown lines and replace the known
  // ones.
  WriteFileBytes(file, "[First]\nKeep=1\n[RDService]\nProxyPassword=old\nComment=mine\nAddr=old\n[Last]\nAlso=2\n");
  SaveServiceSettings(file);
  const QString text = Win1251Decode(ReadFileBytes(file));
  EXPECT_TRUE(text.contains("[First]\nKeep=1")) << text.toStdString();
  EXPECT_TRUE(text.contains("[Last]\nAlso=2")) << text.toStdString();
  EXPECT_TRUE(text.contains("Comment=mine")) << text.toStdString();
  // The known keys come out as one run in the fixed order Addr, Port, TimeOut, Proxy, ProxyPort,
  // ProxyUser, ProxyPassword, even though ProxyPassword came first in the old file.
  EXPECT_TRUE(
      text.contains("Addr=svc.example\nPort=8080\nTimeOut=1500\nProxy=\nProxyPort=3128\nProxyUser=Петров\n"
                    "ProxyPassword=секрет\n"))
      << text.toStdString();
  EXPECT_FALSE(text.contains("=old"));

  const TServiceSettings saved = ServiceSettings();
  // Resetting to defaults before reloading means the equality below can only hold if the file
  // round-trips every field.
  ServiceSettings() = TServiceSettings();
  LoadServiceSettings(file);
  EXPECT_EQ(ServiceSettings(), saved);

  // A file that does not exist yet is created.
  SaveServiceSettings(temp.File("new.ini"));
  EXPECT_TRUE(Win1251Decode(ReadFileBytes(temp.File("new.ini"))).startsWith("[RDService]\nAddr=svc.example\n"));
}

TEST(ServiceSettingsFile, SecureConnectionKeysFollowTheSevenAndReadBack) {
  TServiceSettings secure;
  secure.ServiceSecure = true;
  secure.ServiceCAFile = "/etc/школа/ca.pem";
  TServiceSettingsScope scope(secure);
  TTempFolder temp;
  const QString file = temp.File("TALVSrv.ini");
  SaveServiceSettings(file);
  const QString text = Win1251Decode(ReadFileBytes(file));
  // Secure and CAFile are written straight after ProxyPassword; ProxyPassword is empty because the
  // other fields are defaults, and the Cyrillic path must survive windows-1251 encoding.
  EXPECT_TRUE(text.contains("ProxyPassword=\nSecure=1\nCAFile=/etc/школа/ca.pem\n")) << text.toStdString();
  ServiceSettings() = TServiceSettings();
  LoadServiceSettings(file);
  EXPECT_EQ(ServiceSettings(), secure);

  // Plain HTTP unless the file says otherwise; any non-zero number means HTTPS.
  const struct {
    const char* line;
    bool secure;
  } cases[] = {{"", false}, {"Secure=0\n", false}, {"Secure=1\n", true}, {"Secure=yes\n", false}, {"Secure=2\n", true}};
  for (const auto& c : cases) {
    WriteFileBytes(file, QByteArray("[RDService]\n") + c.line);
    LoadServiceSettings(file);
    EXPECT_EQ(ServiceSettings().ServiceSecure, c.secure) << c.line;
  }
}
