// The demo's selection marker: the selectron a client starts for a player its rollover targeting
// finds under the cursor (client/selection.cs). Its select phrase says so on the client's
// console and its deselect phrase says when the mark goes; it lasts until the client stops it.

datablock zphConsoleMessageData(DemoMarkShown) { message = "Demo selection: marked"; };
datablock zphEffectWrapperData(DemoMarkShownEffect) { effect = DemoMarkShown; };
datablock zphConsoleMessageData(DemoMarkGone) { message = "Demo selection: unmarked"; };
datablock zphEffectWrapperData(DemoMarkGoneEffect) { effect = DemoMarkGone; };
datablock zphSelectronData(DemoPlayerMark) {
   mainDur = -1;
   selectionTypeMask = $TypeMasks::PlayerObjectType;
   addSelectEffect = DemoMarkShownEffect;
   addDeselectEffect = DemoMarkGoneEffect;
};
