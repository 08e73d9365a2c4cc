// The demo's selection marker on the client: while rollover targeting finds a player under the
// cursor, that player has a selectron of the server's DemoPlayerMark; the mark of the one before
// is stopped when the cursor leaves it.

function GameConnection::onObjectRollover(%this, %object)
{
   if (isObject($Demo::Mark))
      $Demo::Mark.stopSelectron();
   $Demo::Mark = 0;
   if (isObject(%object) && (%object.getType() & $TypeMasks::PlayerObjectType))
      $Demo::Mark = startSelectron(%object);
}
