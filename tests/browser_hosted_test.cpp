// The hosted page, the web build's hosted/ folder: served over HTTP from
// this machine, installed with its worker and played offline, replaced by
// a new version; and opened from disk, asking for nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "browser_session.h"
#include "static_server.h"

namespace {

// The hosted page (the web build's hosted/ folder), served over HTTP from
// this machine as any static host would serve it; the server is stopped
// with the fixture.
class HostedPage : public Browser {
 protected:
  void SetUp() override {
    Browser::SetUp();
    if (IsSkipped()) return;
    folder = BesideThePage("hosted");
    ASSERT_TRUE(std::filesystem::exists(folder + "/index.html")) << "no hosting folder beside the page";
  }
  void TearDown() override {
    browser.reset();
    server.Stop();
    if (!copy.empty()) std::filesystem::remove_all(copy);
  }

  // A copy of the hosting folder that a test may change, as a new version
  // published over the old one.
  std::string Copy() {
    copy = std::filesystem::temp_directory_path() / ("lukuruutu-hosted-" + std::to_string(getpid()));
    std::filesystem::remove_all(copy);
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
    return copy;
  }

  // Opens url and waits until its service worker controls it: the first
  // visit installs the worker, which takes over the page that registered it.
  BrowserSession::Worker Visit(const std::string& url) {
    Open(DesktopWidth, TallHeight, url);
    BrowserSession::Worker worker;
    Eventually([&] {
      worker = browser->ServiceWorker();
      return worker.controlled;
    });
    return worker;
  }

  std::string folder;
  std::string copy;
  StaticServer server;
};

// Served, the page can be installed (Chromium finds nothing missing: the
// manifest, its icons, a worker that serves it offline) and, once visited,
// plays with its server gone. (Chromium's offline emulation would cut the
// page off but not its worker.)
TEST_F(HostedPage, InstallsAndPlaysOffline) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "installability and offline are Chromium's to tell";
  const std::string url = server.Serve(folder);
  ASSERT_NE(url, "") << "not served";
  const BrowserSession::Worker worker = Visit(url);
  ASSERT_TRUE(worker.controlled) << "no service worker took the page";
  EXPECT_EQ(worker.caches.size(), 1u);
  EXPECT_EQ(browser->InstallabilityErrors(), std::vector<std::string>{});
  server.Stop();
  browser->Reload();
  PlayAMove(*browser);
}

// A new version published over the old (its worker's version changed)
// takes over at the next visit and leaves only its own cache.
TEST_F(HostedPage, ANewVersionReplacesTheOldCache) {
  if (BrowserUnderTest() != "chromium") GTEST_SKIP() << "the update is tried in Chromium";
  const std::string served = Copy();
  const std::string url = server.Serve(served);
  ASSERT_NE(url, "") << "not served";
  const BrowserSession::Worker old = Visit(url);
  ASSERT_EQ(old.caches.size(), 1u);
  std::ifstream in(served + "/service-worker.js");
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string version = "const Version = \"";
  const std::size_t at = script.find(version);
  ASSERT_NE(at, std::string::npos);
  script.insert(at + version.size(), "next-");
  std::ofstream(served + "/service-worker.js") << script;
  // Published later than the old one, as the server's Last-Modified (to the
  // second) must tell: within the same second it answers "Not Modified".
  std::filesystem::last_write_time(served + "/service-worker.js",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::seconds(10));
  // The browser looks for a new worker a while after a visit (each new
  // visit puts that off); the new one installs beside the page and, once
  // active, deletes the old version's cache.
  browser->Reload();
  BrowserSession::Worker next;
  EXPECT_TRUE(Eventually([&] {
    next = browser->ServiceWorker();
    return next.caches.size() == 1 && next.caches[0] != old.caches[0];
  })) << "the new version's worker did not replace the old cache";
  ASSERT_EQ(next.caches.size(), 1u);
  EXPECT_EQ(next.caches[0], "lukuruutu-next-" + old.caches[0].substr(std::string("lukuruutu-").size()));
  PlayAMove(*browser);
}

// Firefox plays the served page and registers its worker too.
TEST_F(HostedPage, PlaysServedAndRegistersItsWorker) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's MiniBrowser keeps no service worker here";
  const std::string url = server.Serve(folder);
  ASSERT_NE(url, "") << "not served";
  const BrowserSession::Worker worker = Visit(url);
  EXPECT_NE(worker.active.find("/service-worker.js"), std::string::npos) << "no worker registered";
  PlayAMove(*browser);
}

// Opened from disk, the hosted page is still a page that asks for nothing:
// neither its manifest nor its worker.
TEST_F(HostedPage, FromDiskAsksForNothing) {
  if (BrowserUnderTest() == "webkit") GTEST_SKIP() << "WebKit's requests are not watched";
  Open(DesktopWidth, TallHeight, folder + "/index.html");
  PlayAMove(*browser);
  EXPECT_EQ(browser->Refused(), std::vector<std::string>{});
}

}   // namespace
