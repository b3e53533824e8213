/*
 * Registers a factory for each clip class of the credits part, so that a symbol name yields a new
 * object. Six classes bring their name in kSymbol, while LinkClip goes in under four names that
 * differ in the kind passed to its constructor.
 */
#include "app/Behaviours.h"
#include "app/timeline/AppIcon.h"
#include "app/timeline/LinkClip.h"
#include "app/timeline/McAppWithMask.h"
#include "app/timeline/McApps.h"
#include "app/timeline/McPaypal.h"
#include "app/ui/CreditsScreen.h"
#include "app/ui/ParentGate.h"
#include "runtime/Library.h"

namespace app {

void registerCredits(rt::Registry& registry) {
    registry.add(CreditsScreen::kSymbol, [] { return std::make_shared<CreditsScreen>(); });
    registry.add(ParentGate::kSymbol, [] { return std::make_shared<ParentGate>(); });
    registry.add(McAppWithMask::kSymbol, [] { return std::make_shared<McAppWithMask>(); });
    registry.add(McApps::kSymbol, [] { return std::make_shared<McApps>(); });
    registry.add(AppIcon::kSymbol, [] { return std::make_shared<AppIcon>(); });
    registry.add(McPaypal::kSymbol, [] { return std::make_shared<McPaypal>(); });
    const std::pair<const char*, LinkClip::Kind> links[] = {
        {"islamicApps", LinkClip::Kind::IslamicApps},
        {"paraApps", LinkClip::Kind::ParaApps},
        {"mcYouTube", LinkClip::Kind::YouTube},
        {"sprite211", LinkClip::Kind::Sprite211},
    };
    for (const auto& link : links) {
        // Copied so that the factory owns its value; the links array is gone once this function
        // returns.
        LinkClip::Kind kind = link.second;
        registry.add(link.first, [kind] { return std::make_shared<LinkClip>(kind); });
    }
}

}  // namespace app
