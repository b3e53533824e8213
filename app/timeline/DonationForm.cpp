#include "app/timeline/DonationForm.h"

#include <exception>

#include "app/Constants.h"
#include "app/utils/FormEncoding.h"
#include "platform/Services.h"

namespace app {

namespace {
constexpr const char* kKey = "McPaypal";
}

DonationForm::DonationForm() {
    addFrameScript(1, [this] { firstFrame(); });
}

DonationForm::~DonationForm() = default;

std::string DonationForm::donationRequest(const Constants& settings, const std::string& amount) {
    return settings.PAYMENT_HOST + "/cgi-bin/webscr?" +
           formQuery({{"cmd", "_s-xclick"},
                      {"hosted_button_id", settings.PAYMENT_BUTTON_ID},
                      {"on0", "Donate amount"},
                      {"os0", amount},
                      {"currency_code", "USD"}});
}

void DonationForm::firstFrame() {
    amount = kDefaultAmount;
    _group = std::make_unique<rt::RadioGroup>("colorGrp");
    // The form opens with its default amount shown chosen (the first, where no button has it),
    // so what it sends is always the amount it shows.
    rt::Clip* chosen = nullptr;
    for (int i = 1; i <= kAmounts; ++i) {
        rt::Node* node = childByName("rb" + std::to_string(i));
        auto* button = dynamic_cast<rt::Clip*>(node);
        if (!button) continue;
        _group->addButton(std::static_pointer_cast<rt::Clip>(button->self()));
        bool isDefault = button->prop("value") == kDefaultAmount;
        if (!chosen || (isDefault && chosen->prop("value") != kDefaultAmount)) chosen = button;
    }
    if (chosen) {
        _group->setSelection(chosen);
        amount = _group->selectedValue();
    }
    // The group dies with the form, so its relay may hold the form plainly.
    _group->onClick = [this](rt::Event&) { amount = _group->selectedValue(); };

    std::weak_ptr<rt::Node> weak = weak_from_this();
    if (rt::Node* send = childByName("submit")) {
        send->addEventListener(rt::EventType::Click, kKey, [weak](rt::Event&) {
            if (auto self = std::static_pointer_cast<DonationForm>(weak.lock())) self->submit();
        });
    }
    if (rt::Node* close = childByName("btnClose")) {
        close->addEventListener(rt::EventType::Click, kKey, [weak](rt::Event&) {
            if (auto self = weak.lock()) self->setVisible(false);
        });
    }
}

void DonationForm::submit() {
    try {
        AppContext* app = context();
        platform::Browser* browser = app ? app->services().browser : nullptr;
        if (!browser) throw platform::ServiceError("no browser on this host");
        browser->open(donationRequest(app->settings(), amount), "_top");
    } catch (const std::exception&) {
        // Swallowed: the form stays up so that the user can try again.
        return;
    }
    setVisible(false);
}

}  // namespace app
