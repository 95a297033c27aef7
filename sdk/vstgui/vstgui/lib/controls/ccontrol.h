// A view with a value between a minimum and a maximum, a tag, and listeners that hear of edits.
#pragma once

#include "vstgui/lib/cview.h"

#include <vector>

namespace VSTGUI {

class CControl : public CView
{
public:
	CControl (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1);

	/** Sets the value, limited to [min, max]; redraws when it changes. Tells no listener. */
	virtual void setValue (float newValue);
	float getValue () const { return value; }
	void setValueNormalized (float normalized);
	float getValueNormalized () const;
	void setMin (float newMin);
	float getMin () const { return minValue; }
	void setMax (float newMax);
	float getMax () const { return maxValue; }
	float getRange () const { return maxValue - minValue; }
	void setDefaultValue (float newDefault) { defaultValue = newDefault; }
	float getDefaultValue () const { return defaultValue; }
	/** The normalized step of one wheel notch. */
	void setWheelInc (float inc) { wheelInc = inc; }
	float getWheelInc () const { return wheelInc; }

	void setTag (int32_t newTag);
	int32_t getTag () const { return tag; }

	/** The listener that the description assigned; it hears of every edit. */
	void setListener (IControlListener* newListener) { listener = newListener; }
	IControlListener* getListener () const { return listener; }
	/** Further listeners, told after the main one. */
	void registerControlListener (IControlListener* extra);
	void unregisterControlListener (IControlListener* extra);

	/** Tells the listeners that the user changed the value. */
	virtual void valueChanged ();
	/** Brackets one user gesture; nested calls count, listeners hear only the outer pair. */
	void beginEdit ();
	void endEdit ();
	bool isEditing () const { return editDepth > 0; }

	/** Resets to the default value for a double-click or a Ctrl-click; returns whether it did. */
	bool checkDefaultValue (const CButtonState& buttons);

protected:
	~CControl () noexcept override;
	template <typename Notify>
	void notifyControlListeners (Notify notify);

private:
	float value {0.f};
	float minValue {0.f};
	float maxValue {1.f};
	float defaultValue {0.5f};
	float wheelInc {0.1f};
	int32_t tag;
	int32_t editDepth {0};
	IControlListener* listener;
	std::vector<IControlListener*> extraListeners;
};

} // namespace VSTGUI
