#pragma once
// Shows its children only where its stencil node draws (or, inverted, where it does not).
// The stencil lives in this node's space and is not a child. Alpha threshold: 1 (the
// default) counts every pixel the stencil covers; below 1 only stencil pixels whose
// alpha is above the threshold. For touches the stencil counts as its bounding box.

#include "engine/Node.h"
#include "engine/ui/Clipper.h"

namespace eng {

class ClippingNode : public Node, public Clipper {
  public:
    ENG_CREATE_FUNC(ClippingNode)
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    bool isClipping() const override { return true; }
    bool clipContainsWorldPoint(const Vec2& world) const override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;

  protected:
    void onBeforeVisitContent(Renderer* renderer) override;
    void onAfterVisitContent(Renderer* renderer) override;

  private:
    Node* stencil_ = nullptr;
    bool inverted_ = false;
    float alphaThreshold_ = 1.0f;
};

}  // namespace eng
