/*
 * Pins the fixed StoreApp entries for this app and the Instagram app, the profile entry built from
 * a user name, and InstallSource equality. It also checks storeAppLinkToOpen's choice of link.
 * That choice is tested with a plain predicate instead of a URL opener, so the decision is checked
 * without the shared application or the main queue.
 */
#include "app/model/store_app.h"

#include <gtest/gtest.h>

#include <set>

namespace tz {
namespace {

// Dereferences without checking, so it is only for literals known to parse.
URL url(const char* text) { return *URL::parse(text); }

TEST(StoreAppTest, TheAppItself) {
  const StoreApp& app = StoreApp::current();
  EXPECT_EQ(app.title, "Tezmo");
  EXPECT_EQ(app.storeId, "5180263947");
  EXPECT_EQ(app.scheme, url("tezmo://"));
  EXPECT_TRUE(app.installSource.isAppStore());
  auto install = app.installURL();
  ASSERT_TRUE(install.has_value());
  EXPECT_EQ(install->absoluteString(),
            "https://apps.apple.com/app/id5180263947?pt=fixme&ct=tezmo&mt=8");
  // current() hands back the same object on each call.
  EXPECT_EQ(&StoreApp::current(), &app);
}

TEST(StoreAppTest, InstagramAppAndProfile) {
  const StoreApp& app = StoreApp::instagramApp();
  EXPECT_EQ(app.title, "Instagram");
  EXPECT_EQ(app.storeId, "389801252");
  EXPECT_EQ(app.scheme, url("instagram://"));

  StoreApp profile = StoreApp::instagram("tezmo.app");
  EXPECT_EQ(profile.title, "Instagram");
  EXPECT_EQ(profile.storeId, "389801252");
  EXPECT_EQ(profile.scheme, url("instagram://user?username=tezmo.app"));
  // For a profile, the install link is the web profile page rather than the store page.
  EXPECT_EQ(profile.installURL(), url("https://www.instagram.com/tezmo.app"));

  // A name that makes no URL leaves both links absent.
  StoreApp broken = StoreApp::instagram("bad name");
  EXPECT_FALSE(broken.scheme.has_value());
  EXPECT_FALSE(broken.installURL().has_value());
  // With no links at all, the install source is not the store either.
  EXPECT_FALSE(broken.installSource.isAppStore());
}

TEST(StoreAppTest, InstallSourceEquality) {
  using Source = StoreApp::InstallSource;
  // Two url sources holding nothing are equal, yet a url source holding nothing still differs from
  // appstore.
  EXPECT_EQ(Source::url(std::nullopt), Source::url(std::nullopt));
  EXPECT_NE(Source::url(std::nullopt), Source::appstore());
  EXPECT_EQ(Source::appstore(), Source::appstore());
  EXPECT_EQ(Source::url(url("https://a.example/")), Source::url(url("https://a.example/")));
  EXPECT_NE(Source::url(url("https://a.example/")), Source::url(std::nullopt));
  EXPECT_NE(Source::url(url("https://a.example/")), Source::url(url("https://b.example/")));
}

TEST(StoreAppTest, WhatOpeningOpens) {
  struct Case {
    const char* name;
    StoreApp app;
    std::set<std::string> openable;
    std::optional<std::string> expected;
  };
  const std::string instagramStore =
      "https://apps.apple.com/app/id389801252?pt=fixme&ct=tezmo&mt=8";
  const Case cases[] = {
      {"own scheme openable", StoreApp::current(), {"tezmo://", "https:"}, "tezmo://"},
      {"not installed", StoreApp::instagramApp(), {"https:"}, instagramStore},
      {"profile in the browser",
       StoreApp::instagram("maker"),
       {"https:"},
       "https://www.instagram.com/maker"},
      {"profile in the app",
       StoreApp::instagram("maker"),
       {"instagram:", "https:"},
       "instagram://user?username=maker"},
      {"nothing can open", StoreApp::instagramApp(), {}, std::nullopt},
      {"no links at all", StoreApp::instagram("bad name"), {"instagram:", "https:"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto canOpen = [&](const URL& link) {
      return c.openable.contains(link.absoluteString()) || c.openable.contains(link.scheme() + ":");
    };
    auto link = storeAppLinkToOpen(c.app, canOpen);
    // Compares optional strings, so a missing link and a wrong link both fail with the case name.
    EXPECT_EQ(link ? std::optional(link->absoluteString()) : std::nullopt, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tz
