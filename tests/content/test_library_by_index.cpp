// The primer's library read through the index the content builder writes beside it is the same
// library as read whole, symbol by symbol, with the app's behaviours registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/Session.h"
#include "runtime/Library.h"

namespace fs = std::filesystem;

namespace {

void expectSame(const std::vector<rt::Placement>& a, const std::vector<rt::Placement>& b,
                const std::string& where) {
    // Stops before the loop could index past the shorter list. The assertion leaves this helper
    // but not the calling test, which goes on to the next symbol.
    ASSERT_EQ(a.size(), b.size()) << where;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name) << where;
        EXPECT_EQ(a[i].symbol, b[i].symbol) << where;
        EXPECT_EQ(a[i].from, b[i].from) << where;
        EXPECT_EQ(a[i].to, b[i].to) << where;
        EXPECT_EQ(a[i].x, b[i].x) << where;
        EXPECT_EQ(a[i].y, b[i].y) << where;
        EXPECT_EQ(a[i].alpha, b[i].alpha) << where;
    }
}

}  // namespace

TEST(LibraryIndex, ThePrimerReadByItsIndexIsTheLibraryReadWhole) {
    // Declared ahead of both libraries, so the registry and session outlive them.
    rt::Registry registry;
    app::Session session;
    app::registerBehaviours(registry, session);
    const fs::path assets = LECTERN_ASSETS_DIR;
    auto byIndex = rt::Library::load(assets.string(), &registry);
    ASSERT_TRUE(byIndex->readByIndex());
    EXPECT_EQ(byIndex->symbolsRead(), 1u);  // the root, to check that it is a clip

    // The false argument turns the index off; the check below makes sure that two different ways
    // of reading are being compared.
    auto whole = rt::Library::load(assets.string(), &registry, false);
    ASSERT_FALSE(whole->readByIndex());
    for (const auto& [name, def] : whole->symbols()) {
        // Loading read one symbol, so these lookups make the index fetch the others one at a time.
        const rt::SymbolDef* read = byIndex->symbol(name);
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(read->kind, def.kind) << name;
        EXPECT_EQ(read->className, def.className) << name;
        EXPECT_EQ(read->frames, def.frames) << name;
        EXPECT_EQ(read->labels, def.labels) << name;
        EXPECT_EQ(read->sounds, def.sounds) << name;
        EXPECT_EQ(read->actions, def.actions) << name;
        EXPECT_EQ(read->text.text, def.text.text) << name;
        EXPECT_EQ(read->text.font, def.text.font) << name;
        // Items are compared by number alone, not by content.
        EXPECT_EQ(read->items.size(), def.items.size()) << name;
        expectSame(read->children, def.children, name);
        expectSame(read->up, def.up, name);
        expectSame(read->hit, def.hit, name);
    }
    // The loop finds symbols the index lacks; equal sizes also rule out extra ones.
    EXPECT_EQ(byIndex->symbols().size(), whole->symbols().size());
    EXPECT_EQ(byIndex->symbol("noSuchSymbol"), nullptr);
}
