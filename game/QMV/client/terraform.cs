// The terraformer in the demo. In a local game F11 opens the editor window (client/editor.cs)
// and with it the Terraform panel at its right: a preview of the working register (register 0) and six buttons. "Hills" fills it with fractal
// noise of a new seed, "Canyon" blends a winding canyon into it, "Erode" weathers it (thermal
// then hydraulic erosion), "Apply" writes it into the mission's terrain, "Paint" covers the
// terrain with grass by height and rock by slope, and "Save terrain" writes the block to
// QMV/missions/edited.ter. F11 again closes the window and play goes on. The terraformer has no
// undo: Apply and Paint change the mission's terrain at once.
//
// Without a window, demoTerraform(seed) runs the same recipe on the mission's terrain and says
// which heights it left.

// The register heights become world heights from the base over the range; the water stands
// in the lowest fifth of the range in the previews.
$Demo::TerraformBase = 12;
$Demo::TerraformRange = 40;
$Demo::TerraformWater = 0.2;
$Demo::TerraformSavePath = "QMV/missions/edited.ter";

/// The demo's terraformer, made once for the mission's terrain block.
function demoTerraformer()
{
   if (!isObject(DemoTerraformer))
   {
      new Terraformer(DemoTerraformer);
      DemoTerraformer.setTerrainInfo(256, Terrain.getSquareSize(), $Demo::TerraformBase, $Demo::TerraformRange,
                                     $Demo::TerraformWater);
   }
   return DemoTerraformer;
}

/// Shows the working register in the panel's preview, when the panel exists.
function demoTerraformShow()
{
   if (isObject(DemoTerraformPreview))
      demoTerraformer().previewScaled(DemoTerraformPreview, 0);
}

function demoTerraformHills(%seed)
{
   %tf = demoTerraformer();
   if (%seed $= "")
      %seed = %tf.generateSeed();
   %tf.fBm(0, 3, 0.45, "High", %seed);
   demoTerraformShow();
   echo("Terraform: hills of seed " @ %seed @ ".");
}

function demoTerraformCanyon(%seed)
{
   %tf = demoTerraformer();
   if (%seed $= "")
      %seed = %tf.generateSeed();
   %tf.canyon(1, 2, 0.15, %seed);
   %tf.blend(0, 1, 0, 0.65, "add");
   demoTerraformShow();
   echo("Terraform: a canyon of seed " @ %seed @ ".");
}

function demoTerraformErode()
{
   %tf = demoTerraformer();
   %tf.erodeThermal(0, 0, 35, 40, 20);
   %tf.erodeHydraulic(0, 0, 10, "");
   demoTerraformShow();
   echo("Terraform: eroded.");
}

function demoTerraformApply()
{
   %applied = demoTerraformer().setTerrain(0);
   echo("Terraform: " @ (%applied ? "applied to the terrain." : "there is no terrain to apply to."));
   return %applied;
}

/// Grass on the low ground, rock where it is steep.
function demoTerraformPaint()
{
   %tf = demoTerraformer();
   %tf.maskHeight(0, 10, "1 1 0.8 0.3 0", false, 0);
   %tf.maskSlope(0, 11, "0.1 0.6 1 1 1", false, 0);
   %painted = %tf.setMaterials("10 11", "grass rock");
   echo("Terraform: " @ (%painted ? "painted grass and rock." : "nothing painted (no local client's terrain)."));
   return %painted;
}

function demoTerraformSave()
{
   if (Terrain.save($Demo::TerraformSavePath))
      echo("Terrain saved to " @ $Demo::TerraformSavePath @ ".");
}

/// The whole recipe: hills, a canyon, erosion, the terrain, its materials.
function demoTerraform(%seed)
{
   demoTerraformHills(%seed);
   demoTerraformCanyon(%seed + 1);
   demoTerraformErode();
   if (!demoTerraformApply())
      return;
   demoTerraformPaint();
   echo("Terraformed: heights from " @ Terrain.getMinHeight() @ " to " @ Terrain.getMaxHeight() @ ".");
}

// ---- The panel ---------------------------------------------------------------------------

function createTerraformControls()
{
   new GuiControl(DemoTerraformPanel) {
      profile = DemoPanelProfile;
      horizSizing = "left";
      position = "520 40";
      extent = "270 390";
      visible = false;
      new GuiTextCtrl(DemoTerraformTitle) {
         profile = DemoTitleProfile;
         position = "7 6";
         extent = "256 22";
         text = "Terraform";
      };
      new GuiTerrPreviewCtrl(DemoTerraformPreview) {
         profile = DemoPanelProfile;
         position = "7 32";
         extent = "256 256";
      };
   };
   %buttons = "Hills demoTerraformHills();" TAB "Canyon demoTerraformCanyon();" TAB "Erode demoTerraformErode();" TAB
              "Apply demoTerraformApply();" TAB "Paint demoTerraformPaint();" TAB "Save terrain demoTerraformSave();";
   for (%i = 0; %i < 6; %i++)
   {
      %entry = getField(%buttons, %i);
      %command = getWord(%entry, getWordCount(%entry) - 1);
      %button = new GuiButtonCtrl() {
         profile = DemoButtonProfile;
         text = getWords(%entry, 0, getWordCount(%entry) - 2);
         position = (7 + (%i % 3) * 87) SPC (298 + mFloor(%i / 3) * 44);
         extent = "82 36";
         command = %command;
      };
      %button.setActive(true);
      DemoTerraformPanel.add(%button);
   }
   // The editor window (client/editor.cs) holds the panel and opens it with F11.
}
