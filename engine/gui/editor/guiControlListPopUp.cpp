/*
 * Fills the pop-up when it registers, by walking the engine's linked class list and adding the
 * name of each class that isListedClass accepts.
 */
#include "gui/editor/guiControlListPopUp.h"

#include "gui/core/guiCanvas.h"
#include "gui/utility/guiInputCtrl.h"

IMPLEMENT_CONOBJECT(GuiControlListPopUp);

bool GuiControlListPopUp::isListedClass(const AbstractClassRep* rep)
{
   return rep->isClass(GuiControl::getStaticClassRep()) && !rep->isClass(GuiCanvas::getStaticClassRep()) &&
          !rep->isClass(GuiInputCtrl::getStaticClassRep());
}

bool GuiControlListPopUp::onAdd()
{
   if (!Parent::onAdd())
      return false;
   clear();
   for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
      if (isListedClass(rep))
         addEntry(rep->getClassName(), 0);
   sort();
   return true;
}
