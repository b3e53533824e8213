#pragma once
#include <memory>
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"
#include "runtime/RadioGroup.h"

namespace app {

class Constants;

// The donation form: six amounts in the radio group "colorGrp", the chosen amount in
// `amount`, `submit` opening the payment service's hosted donation page for it in the
// top-level window, `btnClose` hiding the form.
class DonationForm : public rt::Clip, public AppBound {
  public:
    static constexpr const char* kSymbol = "mcPaypal";
    static constexpr const char* kDefaultAmount = "10 USD";
    static constexpr int kAmounts = 6;

    DonationForm();
    ~DonationForm() override;

    // The donation request for an amount, every query value form-encoded.
    static std::string donationRequest(const Constants& settings, const std::string& amount);

    std::string amount;
    rt::RadioGroup* amountGroup() const { return _group.get(); }

  private:
    void firstFrame();
    void submit();

    std::unique_ptr<rt::RadioGroup> _group;
};

}  // namespace app
