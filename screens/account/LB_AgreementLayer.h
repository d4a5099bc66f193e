#pragma once
// The user agreement over the first-login screen. That screen makes it once, keeps it and adds
// it whenever the player taps the agreement link; a tap on the text or on "SureButton" takes it
// off again.

#include "engine/ui/Layer.h"

class LB_AgreementLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "LB_AgreementLayer";
    static constexpr const char* kLayout = "BQTF_AgreementLayer.csb";

    ENG_CREATE_FUNC(LB_AgreementLayer)
    bool init() override;
    void onEnter() override;

  private:
    eng::Node* root_ = nullptr;
};
